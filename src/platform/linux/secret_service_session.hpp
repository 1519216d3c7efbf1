// One conversation with the Secret Service about Rackward's keys: a service object of its own on
// the session bus, so that nothing of it outlives the command that asked.
#pragma once

#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

// The attributes that name a stored secret. The schema knows these: "purpose" ("notes" for a key
// of the ring, "account" for a cloud account's key), "key_id", "made" (when the key was made, an
// ISO time) and "user" (the account's user id).
using SecretAttributes = std::map<std::string, std::string>;

// A stored secret; its text is wiped when it goes.
struct StoredSecret {
  std::string text;
  SecretAttributes attributes;

  StoredSecret(std::string secret, SecretAttributes named) : text(std::move(secret)), attributes(std::move(named)) {}
  StoredSecret(const StoredSecret& other) = default;
  StoredSecret& operator=(const StoredSecret& other) = default;
  // Inline, since the desktop module makes these and the program drops them.
  ~StoredSecret() { ::explicit_bzero(text.data(), text.size()); }
};

class SecretServiceSession {
 public:
  SecretServiceSession() = default;
  SecretServiceSession(const SecretServiceSession&) = delete;
  SecretServiceSession& operator=(const SecretServiceSession&) = delete;
  virtual ~SecretServiceSession() = default;

  // Every stored secret whose attributes include these, unlocked. Fails when the service does not
  // answer, or a matching secret stays locked.
  virtual Outcome<std::vector<StoredSecret>> find_secrets(const SecretAttributes& match) = 0;
  // Stores the text in the default collection under these attributes, replacing the secret stored
  // before under exactly these attributes, if any.
  virtual Outcome<Nothing> store_secret(const SecretAttributes& attributes, const std::string& label,
                                        std::string_view text) = 0;
  // Removes every secret whose attributes include these.
  virtual Outcome<Nothing> remove_secrets(const SecretAttributes& match) = 0;
};

// Connects to the session bus and opens a session with the Secret Service over libsecret; fails
// with the bus's own words when no Secret Service answers.
Outcome<std::unique_ptr<SecretServiceSession>> open_secret_service_session();

}  // namespace rackward
