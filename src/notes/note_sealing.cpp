// Note sealing over libsodium's XChaCha20-Poly1305 (IETF) construction.
#include "notes/note_sealing.hpp"

#include <sodium.h>

#include <vector>

namespace rackward {
namespace {

constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string seal_note_value(const NoteKey& key, std::string_view note_key, std::string_view text) {
  std::vector<unsigned char> sealed(nonce_size + text.size() + tag_size);
  randombytes_buf(sealed.data(), nonce_size);
  unsigned long long ciphertext_size = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + nonce_size, &ciphertext_size, bytes_of(text), text.size(),
                                             bytes_of(note_key), note_key.size(), nullptr, sealed.data(), key.data());
  std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), base64_variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), base64_variant);
  encoded.resize(encoded.size() - 1);  // the terminating zero
  return std::string(sealed_note_prefix) + encoded;
}

std::optional<std::string> open_note_value(const NoteKey& key, std::string_view note_key, std::string_view sealed) {
  if (!sealed.starts_with(sealed_note_prefix)) return std::nullopt;
  const auto encoded = sealed.substr(sealed_note_prefix.size());
  std::vector<unsigned char> decoded(encoded.size() / 4 * 3 + 3);
  std::size_t decoded_size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(decoded.data(), decoded.size(), encoded.data(), encoded.size(), nullptr, &decoded_size, &end,
                        base64_variant) != 0 ||
      end != encoded.data() + encoded.size() || decoded_size < nonce_size + tag_size) {
    return std::nullopt;
  }
  std::string text(decoded_size - nonce_size - tag_size, '\0');
  unsigned long long text_size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(text.data()), &text_size, nullptr, decoded.data() + nonce_size,
          decoded_size - nonce_size, bytes_of(note_key), note_key.size(), decoded.data(), key.data()) != 0) {
    return std::nullopt;
  }
  return text;
}

}  // namespace rackward
