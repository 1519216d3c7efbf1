// NoteKeyStore: the system's credential store as it holds the keys that seal reinstall notes (the
// key ring of this computer and the notes key of each cloud account), and NoteKey, one such key in
// memory.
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

// The key's id: 12 lowercase hexadecimal digits that a keyed hash of a fixed text gives, so that
// the id names the key wherever it is found and tells nothing about it.
inline constexpr std::size_t note_key_id_length = 12;
std::string note_key_id(const NoteKey& key);

// Whether a text has the form of a key id.
bool is_note_key_id(std::string_view text);

// One key of the ring.
struct RingKey {
  NoteKey key;
  std::string id;  // note_key_id(key)
  // Other users could read it: it still opens what it sealed, but never seals again.
  bool exposed = false;
};

struct NoteKeyRing {
  std::vector<RingKey> keys;  // newest first
  // What the user should be told about the stored keys, each a whole sentence: a key file that
  // is refused or was open to others, a key that is damaged.
  std::vector<std::string> notices;
};

class NoteKeyStore {
 public:
  NoteKeyStore() = default;
  NoteKeyStore(const NoteKeyStore&) = delete;
  NoteKeyStore& operator=(const NoteKeyStore&) = delete;
  virtual ~NoteKeyStore() = default;

  // The newest key that may seal. When there is none, a new key is made and kept beside the keys
  // already stored, never in the place of one: a key that went missing and comes back later still
  // opens what it sealed. Two processes that ask at once end up with the same key; a key that one
  // of them made meanwhile is kept too.
  virtual Outcome<RingKey> sealing_key() = 0;
  // The stored keys, newest first; creates none, so an empty ring means that no key is here.
  // wanted_ids are the ids that the values to open name, for a store that finds keys by id
  // rather than listing them all.
  virtual Outcome<NoteKeyRing> key_ring(const std::vector<std::string>& wanted_ids) = 0;
  // Keeps a key that the user brings back (from a backup, another computer) beside the others. A
  // key already in the ring is left as it is.
  virtual Outcome<Nothing> restore_key(const NoteKey& key) = 0;
  // How the user brings a missing key back on this platform: one or two sentences.
  [[nodiscard]] virtual std::string restore_advice() const = 0;

  // The notes key of a cloud account, kept under the account's user id (letters, digits, - and _).
  virtual Outcome<std::optional<NoteKey>> account_key(const std::string& user_id) = 0;
  // Keeps it, in the place of the one kept before for that user.
  virtual Outcome<Nothing> keep_account_key(const std::string& user_id, const NoteKey& key) = 0;
  // Removes it; nothing kept is no failure.
  virtual Outcome<Nothing> forget_account_key(const std::string& user_id) = 0;
};

// Whether a text may name a cloud account in a credential store: 1 to 128 letters, digits, - or _.
bool is_account_user_id(std::string_view text);

// The form for the platform this build runs on.
std::unique_ptr<NoteKeyStore> make_native_note_key_store();

}  // namespace rackward
