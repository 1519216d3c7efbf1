// NoteKeyStore: the system's credential store as it holds the key that seals reinstall notes, and
// NoteKey, that key in memory.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

// 32 random bytes. The bytes are wiped when the key goes out of scope, so that a key read for one
// command does not linger in freed memory.
class NoteKey {
 public:
  static constexpr std::size_t size = 32;

  NoteKey() = default;
  NoteKey(const NoteKey& other) = default;
  NoteKey& operator=(const NoteKey& other) = default;
  ~NoteKey();

  [[nodiscard]] const unsigned char* data() const { return bytes_.data(); }
  [[nodiscard]] unsigned char* data() { return bytes_.data(); }
  [[nodiscard]] bool operator==(const NoteKey& other) const;

 private:
  std::array<unsigned char, size> bytes_{};
};

// A key of fresh random bytes from the system's generator.
Outcome<NoteKey> new_note_key();

// The text form that the credential stores hold: standard base64 of the 32 bytes.
std::string note_key_text(const NoteKey& key);

// The key of a stored text; nothing when the text is not the base64 of exactly 32 bytes.
std::optional<NoteKey> note_key_from_text(std::string_view text);

class NoteKeyStore {
 public:
  NoteKeyStore() = default;
  NoteKeyStore(const NoteKeyStore&) = delete;
  NoteKeyStore& operator=(const NoteKeyStore&) = delete;
  virtual ~NoteKeyStore() = default;

  // The key that seals values, created and stored on first use. Two processes that ask at once
  // end up with the same key.
  virtual Outcome<NoteKey> sealing_key() = 0;
  // Every stored key that may open a sealed value, the sealing key first; creates none, so an
  // empty list means that nothing was ever sealed here.
  virtual Outcome<std::vector<NoteKey>> opening_keys() = 0;
};

// The form for the platform this build runs on.
std::unique_ptr<NoteKeyStore> make_native_note_key_store();

}  // namespace rackward
