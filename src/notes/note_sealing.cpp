// Note sealing over libsodium's XChaCha20-Poly1305 (IETF) construction.
#include "notes/note_sealing.hpp"

#include <sodium.h>

#include <vector>

namespace rackward {
namespace {

// 24 and 16 bytes: the nonce that starts each sealed text and the tag that follows its ciphertext.
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The header of the current form for a key id: the mark, the id and the colon.
std::string header_for(std::string_view key_id) {
  return std::string(sealed_note_prefix) + std::string(key_id) + ":";
}

}  // namespace

// The result is base64 of nonce, ciphertext and tag: a 5-byte text seals to 24 + 5 + 16 = 45
// bytes, which is 60 characters of base64.
std::string sealed_base64(const NoteKey& key, std::string_view associated, std::string_view text) {
  std::vector<unsigned char> sealed(nonce_size + text.size() + tag_size);
  randombytes_buf(sealed.data(), nonce_size);
  unsigned long long ciphertext_size = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + nonce_size, &ciphertext_size, bytes_of(text), text.size(),
                                             bytes_of(associated), associated.size(), nullptr, sealed.data(),
                                             key.data());
  // Sized with room for the zero that sodium_bin2base64 writes at the end: 61 for 45 bytes.
  std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), base64_variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), base64_variant);
  encoded.resize(encoded.size() - 1);  // the terminating zero
  return encoded;
}

std::optional<std::string> opened_base64(const NoteKey& key, std::string_view associated, std::string_view encoded) {
  // Room for the decoded bytes with some to spare: 60 characters give 45 + 3 = 48.
  std::vector<unsigned char> decoded(encoded.size() / 4 * 3 + 3);
  std::size_t decoded_size = 0;
  const char* end = nullptr;
  // Fails on any character outside the alphabet, because end then stops short of the text's end.
  // It also fails on fewer than 40 bytes, which cannot hold a nonce and a tag.
  if (sodium_base642bin(decoded.data(), decoded.size(), encoded.data(), encoded.size(), nullptr, &decoded_size, &end,
                        base64_variant) != 0 ||
      end != encoded.data() + encoded.size() || decoded_size < nonce_size + tag_size) {
    return std::nullopt;
  }
  std::string text(decoded_size - nonce_size - tag_size, '\0');
  unsigned long long text_size = 0;
  // A wrong key, different associated text or any changed byte fails the tag check, and nothing is
  // returned.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(text.data()), &text_size, nullptr, decoded.data() + nonce_size,
          decoded_size - nonce_size, bytes_of(associated), associated.size(), decoded.data(), key.data()) != 0) {
    return std::nullopt;
  }
  return text;
}

std::string seal_note_value(const RingKey& key, std::string_view note_key, std::string_view text) {
  const auto header = header_for(key.id);
  return header + sealed_base64(key.key, header + std::string(note_key), text);
}

// The first form is tested first. The current form needs a well-formed id of note_key_id_length
// characters followed by a colon, so "rk2:" with a short or malformed id is unknown.
SealedNoteForm sealed_note_form(std::string_view sealed) {
  if (sealed.starts_with(first_sealed_note_prefix)) return {SealedNoteForm::Kind::without_key_id, {}};
  if (sealed.starts_with(sealed_note_prefix)) {
    const auto rest = sealed.substr(sealed_note_prefix.size());
    const auto id = rest.substr(0, note_key_id_length);
    if (is_note_key_id(id) && rest.size() > id.size() && rest[id.size()] == ':') {
      return {SealedNoteForm::Kind::with_key_id, std::string(id)};
    }
  }
  return {SealedNoteForm::Kind::unknown, {}};
}

std::optional<std::string> open_note_value(const NoteKey& key, std::string_view note_key, std::string_view sealed) {
  const auto form = sealed_note_form(sealed);
  switch (form.kind) {
    case SealedNoteForm::Kind::with_key_id: {
      // The header is rebuilt from the id the text names, not from key, so the authenticated data
      // matches what the sealing used. A key other than the one that sealed the text then fails
      // the tag check.
      const auto header = header_for(form.key_id);
      return opened_base64(key, header + std::string(note_key), sealed.substr(header.size()));
    }
    case SealedNoteForm::Kind::without_key_id:
      // The first form authenticates the note key alone, with no mark or id.
      return opened_base64(key, note_key, sealed.substr(first_sealed_note_prefix.size()));
    case SealedNoteForm::Kind::unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace rackward
