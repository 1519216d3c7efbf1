// One conversation with the Secret Service (libsecret) about the notes key: a service object of its
// own on the session bus, so that nothing of it outlives the command that asked.
#pragma once

#include <memory>
#include <optional>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

class SecretServiceSession {
 public:
  // Connects to the session bus and opens a session with the Secret Service; fails with the
  // bus's own words when no Secret Service answers.
  static Outcome<std::unique_ptr<SecretServiceSession>> open();

  SecretServiceSession(const SecretServiceSession&) = delete;
  SecretServiceSession& operator=(const SecretServiceSession&) = delete;
  ~SecretServiceSession();

  // The stored key; nothing when the service holds none. Fails when the service does not answer or
  // what it holds is not a key.
  Outcome<std::optional<NoteKey>> find_key();
  // Stores the key in the default collection, replacing any key stored before.
  Outcome<Nothing> store_key(const NoteKey& key);

 private:
  struct Parts;
  explicit SecretServiceSession(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace rackward
