// One conversation with the Secret Service about the notes key: a service object of its own on the
// session bus, so that nothing of it outlives the command that asked.
#pragma once

#include <memory>
#include <optional>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

class SecretServiceSession {
 public:
  SecretServiceSession() = default;
  SecretServiceSession(const SecretServiceSession&) = delete;
  SecretServiceSession& operator=(const SecretServiceSession&) = delete;
  virtual ~SecretServiceSession() = default;

  // The stored key; nothing when the service holds none. Fails when the service does not answer or
  // what it holds is not a key.
  virtual Outcome<std::optional<NoteKey>> find_key() = 0;
  // Stores the key in the default collection, replacing any key stored before.
  virtual Outcome<Nothing> store_key(const NoteKey& key) = 0;
};

// Connects to the session bus and opens a session with the Secret Service over libsecret; fails
// with the bus's own words when no Secret Service answers.
Outcome<std::unique_ptr<SecretServiceSession>> open_secret_service_session();

}  // namespace rackward
