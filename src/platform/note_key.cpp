// NoteKey over libsodium: random bytes, wiping and the base64 text form.
#include <sodium.h>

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

}  // namespace rackward
