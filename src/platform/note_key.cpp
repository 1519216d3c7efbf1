// NoteKey over libsodium: random bytes, wiping, the base64 text form and the key id.
#include <sodium.h>

#include <algorithm>

#include "platform/note_key_store.hpp"

namespace rackward {

NoteKey::~NoteKey() {
  sodium_memzero(bytes_.data(), bytes_.size());
}

bool NoteKey::operator==(const NoteKey& other) const {
  return sodium_memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0;
}

Outcome<NoteKey> new_note_key() {
  if (sodium_init() < 0) return Outcome<NoteKey>::failure("the system's random source is not available");
  NoteKey key;
  randombytes_buf(key.data(), NoteKey::size);
  return key;
}

std::string note_key_text(const NoteKey& key) {
  std::string text(sodium_base64_ENCODED_LEN(NoteKey::size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), key.data(), NoteKey::size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::optional<NoteKey> note_key_from_text(std::string_view text) {
  NoteKey key;
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(key.data(), NoteKey::size, text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != NoteKey::size || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return key;
}

std::string note_key_id(const NoteKey& key) {
  // A keyed hash of a fixed text: a fingerprint that cannot be worked back to the key.
  static constexpr std::string_view purpose = "rackward notes key id";
  // Starting the library more than once is harmless; the hash needs it started.
  if (sodium_init() < 0) return std::string(note_key_id_length, '0');
  std::array<unsigned char, crypto_generichash_BYTES_MIN> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                     key.data(), NoteKey::size);
  static constexpr std::string_view digits = "0123456789abcdef";
  std::string id;
  for (std::size_t index = 0; index < note_key_id_length / 2; ++index) {
    id += digits[hash[index] >> 4];
    id += digits[hash[index] & 0x0f];
  }
  return id;
}

bool is_note_key_id(std::string_view text) {
  return text.size() == note_key_id_length && std::all_of(text.begin(), text.end(), [](char character) {
           return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
         });
}

bool is_account_user_id(std::string_view text) {
  return !text.empty() && text.size() <= 128 && std::all_of(text.begin(), text.end(), [](char character) {
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') ||
           (character >= 'A' && character <= 'Z') || character == '-' || character == '_';
  });
}

}  // namespace rackward
