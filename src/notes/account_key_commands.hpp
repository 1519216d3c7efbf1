// The commands over the notes key of a cloud account: made at sign-up and wrapped for the cloud
// under the password and a recovery code, unwrapped at sign-in and kept in the credential store
// under the account's user id, wrapped anew after a password change or a reset, forgotten at
// sign-out, and used to seal the notes that go to the cloud. Passwords and codes arrive as texts
// that the caller wipes; the key itself never leaves this computer in the clear.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/outcome.hpp"
#include "notes/account_key_wrapping.hpp"
#include "notes/note_value_commands.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// A new random key for the account, kept here: {"passwordWrappedKey": wrapped key,
// "recoveryWrappedKey": wrapped key, "recoveryCode": the code's text, to show once}.
Outcome<nlohmann::ordered_json> create_account_key(NoteKeyStore& keys, const std::string& user_id,
                                                   const std::string& password, DerivationLimits limits);

// Unwraps the key from the cloud's password-wrapped form and keeps it here.
Outcome<Nothing> unlock_account_key(NoteKeyStore& keys, const std::string& user_id, const std::string& password,
                                    const nlohmann::json& password_wrapped_key);

// Unwraps the key from the cloud's recovery-wrapped form and keeps it here.
Outcome<Nothing> unlock_account_key_with_recovery_code(NoteKeyStore& keys, const std::string& user_id,
                                                       const std::string& recovery_code,
                                                       const nlohmann::json& recovery_wrapped_key);

// The key kept here wrapped under a new password: {"passwordWrappedKey": wrapped key}.
Outcome<nlohmann::ordered_json> rewrap_account_key(NoteKeyStore& keys, const std::string& user_id,
                                                   const std::string& new_password, DerivationLimits limits);

// The key kept here wrapped under a new recovery code, for a user who lost the first one:
// {"recoveryWrappedKey": wrapped key, "recoveryCode": the code's text}.
Outcome<nlohmann::ordered_json> replace_recovery_code(NoteKeyStore& keys, const std::string& user_id,
                                                      DerivationLimits limits);

// Whether this computer holds the account's key.
Outcome<bool> has_account_key(NoteKeyStore& keys, const std::string& user_id);

Outcome<Nothing> forget_account_key(NoteKeyStore& keys, const std::string& user_id);

// Each value sealed for the cloud under its note key with the account's key.
Outcome<NoteValues> seal_cloud_note_values(NoteKeyStore& keys, const std::string& user_id, const NoteValues& values);

// {"values": {note key: text or null}, "unopened": {note key: "not-sealed", "other-key" or
// "damaged"}}: a value that does not open is null and says why.
Outcome<nlohmann::ordered_json> open_cloud_note_values(NoteKeyStore& keys, const std::string& user_id,
                                                       const NoteValues& values);

}  // namespace rackward
