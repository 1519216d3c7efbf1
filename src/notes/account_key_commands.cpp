// The account key's commands over the wrapping, the recovery code, the cloud's sealing and the
// credential store.
#include "notes/account_key_commands.hpp"

#include <sodium.h>

#include "notes/cloud_note_sealing.hpp"
#include "notes/recovery_code.hpp"

namespace rackward {
namespace {

// Used when the credential store answers but holds no key for the user.
constexpr const char* no_key_here =
    "This computer does not hold the notes key of this account. Sign in with your password to unlock it.";

// Puts a lead-in sentence before the store's own failure text.
Outcome<Nothing> keep(NoteKeyStore& keys, const std::string& user_id, const NoteKey& key) {
  const auto kept = keys.keep_account_key(user_id, key);
  if (!kept.ok()) return Outcome<Nothing>::failure("Could not keep the notes key of this account: " + kept.error());
  return Nothing{};
}

// The key kept here, or a failure that says how to get it.
Outcome<NoteKey> kept_key(NoteKeyStore& keys, const std::string& user_id) {
  // A negative sodium_init result means the library failed to start; 0 and 1 both mean it can be
  // used.
  if (sodium_init() < 0) return Outcome<NoteKey>::failure("The sealing library did not start.");
  // A store failure and a missing key (next check) give different messages. Only the second points
  // the user to signing in.
  const auto found = keys.account_key(user_id);
  if (!found.ok()) return Outcome<NoteKey>::failure("Could not get the notes key of this account: " + found.error());
  if (!found.value()) return Outcome<NoteKey>::failure(no_key_here);
  return *found.value();
}

// A new recovery code and the key wrapped under it.
Outcome<nlohmann::ordered_json> recovery_parts(const NoteKey& key, const std::string& user_id,
                                               DerivationLimits limits) {
  // A fresh code is made on each call. Only its text leaves, in the answer, and nothing here
  // stores it.
  const auto code = new_recovery_code();
  if (!code.ok()) return Outcome<nlohmann::ordered_json>::failure(code.error());
  // The key is wrapped under the code's secret, not under its text.
  const auto wrapped = wrap_account_key(key, user_id, WrappingSecret::recovery_code, code.value().secret(), limits);
  if (!wrapped.ok()) return Outcome<nlohmann::ordered_json>::failure(wrapped.error());
  return nlohmann::ordered_json{{"recoveryWrappedKey", wrapped_account_key_json(wrapped.value())},
                                {"recoveryCode", recovery_code_text(code.value())}};
}

// Names the problem as shown in the "unopened" object of open_cloud_note_values.
const char* problem_name(CloudNoteProblem problem) {
  switch (problem) {
    case CloudNoteProblem::not_sealed:
      return "not-sealed";
    case CloudNoteProblem::other_key:
      return "other-key";
    case CloudNoteProblem::damaged:
      return "damaged";
  }
  // A value outside the three cases also counts as "damaged".
  return "damaged";
}

}  // namespace

Outcome<nlohmann::ordered_json> create_account_key(NoteKeyStore& keys, const std::string& user_id,
                                                   const std::string& password, DerivationLimits limits) {
  using Result = Outcome<nlohmann::ordered_json>;
  // Order of steps: make the key, wrap it under the password, wrap it under a recovery code, then
  // keep it. A failure before keep leaves the store untouched.
  const auto key = new_note_key();
  if (!key.ok()) return Result::failure(key.error());
  const auto by_password = wrap_account_key(key.value(), user_id, WrappingSecret::password, password, limits);
  if (!by_password.ok()) return Result::failure(by_password.error());
  const auto recovery = recovery_parts(key.value(), user_id, limits);
  if (!recovery.ok()) return recovery;
  // Kept before the wrapped forms are answered, so that the cloud never holds a key this computer lost.
  const auto kept = keep(keys, user_id, key.value());
  if (!kept.ok()) return Result::failure(kept.error());
  nlohmann::ordered_json answer{{"passwordWrappedKey", wrapped_account_key_json(by_password.value())}};
  // Copying the recovery parts after the password form gives the answer, an ordered_json, the
  // member order passwordWrappedKey, recoveryWrappedKey, recoveryCode.
  answer["recoveryWrappedKey"] = recovery.value().at("recoveryWrappedKey");
  answer["recoveryCode"] = recovery.value().at("recoveryCode");
  return answer;
}

Outcome<Nothing> unlock_account_key(NoteKeyStore& keys, const std::string& user_id, const std::string& password,
                                    const nlohmann::json& password_wrapped_key) {
  // Expects the password kind, so a recovery-wrapped form fails the kind check.
  const auto wrapped = wrapped_account_key_from_json(password_wrapped_key, WrappingSecret::password);
  if (!wrapped.ok()) return Outcome<Nothing>::failure(wrapped.error());
  // A wrong password fails here, and nothing is kept.
  const auto key = unwrap_account_key(wrapped.value(), user_id, password);
  if (!key.ok()) return Outcome<Nothing>::failure(key.error());
  return keep(keys, user_id, key.value());
}

Outcome<Nothing> unlock_account_key_with_recovery_code(NoteKeyStore& keys, const std::string& user_id,
                                                       const std::string& recovery_code,
                                                       const nlohmann::json& recovery_wrapped_key) {
  // The code's text is parsed first, so a malformed code fails before any costly derivation.
  const auto code = recovery_code_from_text(recovery_code);
  if (!code.ok()) return Outcome<Nothing>::failure(code.error());
  const auto wrapped = wrapped_account_key_from_json(recovery_wrapped_key, WrappingSecret::recovery_code);
  if (!wrapped.ok()) return Outcome<Nothing>::failure(wrapped.error());
  const auto key = unwrap_account_key(wrapped.value(), user_id, code.value().secret());
  if (!key.ok()) return Outcome<Nothing>::failure(key.error());
  return keep(keys, user_id, key.value());
}

Outcome<nlohmann::ordered_json> rewrap_account_key(NoteKeyStore& keys, const std::string& user_id,
                                                   const std::string& new_password, DerivationLimits limits) {
  using Result = Outcome<nlohmann::ordered_json>;
  // Needs the key already kept here, as after an unlock. Only the password form is made anew; the
  // recovery form stays as it was.
  const auto key = kept_key(keys, user_id);
  if (!key.ok()) return Result::failure(key.error());
  const auto wrapped = wrap_account_key(key.value(), user_id, WrappingSecret::password, new_password, limits);
  if (!wrapped.ok()) return Result::failure(wrapped.error());
  return nlohmann::ordered_json{{"passwordWrappedKey", wrapped_account_key_json(wrapped.value())}};
}

Outcome<nlohmann::ordered_json> replace_recovery_code(NoteKeyStore& keys, const std::string& user_id,
                                                      DerivationLimits limits) {
  const auto key = kept_key(keys, user_id);
  if (!key.ok()) return Outcome<nlohmann::ordered_json>::failure(key.error());
  return recovery_parts(key.value(), user_id, limits);
}

Outcome<bool> has_account_key(NoteKeyStore& keys, const std::string& user_id) {
  // Unlike kept_key, this does not start libsodium, and a missing key answers false rather than
  // failure.
  const auto found = keys.account_key(user_id);
  if (!found.ok()) return Outcome<bool>::failure("Could not get the notes key of this account: " + found.error());
  return found.value().has_value();
}

Outcome<Nothing> forget_account_key(NoteKeyStore& keys, const std::string& user_id) {
  const auto forgotten = keys.forget_account_key(user_id);
  if (!forgotten.ok()) {
    return Outcome<Nothing>::failure("Could not remove the notes key of this account: " + forgotten.error());
  }
  return Nothing{};
}

Outcome<NoteValues> seal_cloud_note_values(NoteKeyStore& keys, const std::string& user_id, const NoteValues& values) {
  // Empty input gives empty output without touching the store, so no key is needed.
  if (values.empty()) return NoteValues{};
  const auto key = kept_key(keys, user_id);
  if (!key.ok()) return Outcome<NoteValues>::failure(key.error());
  NoteValues sealed;
  for (const auto& [note_key, text] : values) {
    // Each value is sealed together with its own note key.
    sealed.emplace(note_key, seal_cloud_note_value(key.value(), note_key, text));
  }
  return sealed;
}

Outcome<nlohmann::ordered_json> open_cloud_note_values(NoteKeyStore& keys, const std::string& user_id,
                                                       const NoteValues& values) {
  auto opened = nlohmann::ordered_json::object();
  auto unopened = nlohmann::ordered_json::object();
  // With no values, the store is not asked, and both objects come back empty.
  if (!values.empty()) {
    const auto key = kept_key(keys, user_id);
    if (!key.ok()) return Outcome<nlohmann::ordered_json>::failure(key.error());
    for (const auto& [note_key, sealed] : values) {
      const auto opening = open_cloud_note_value(key.value(), note_key, sealed);
      // Every note key appears in "values", null when it did not open. Only those unopened keys
      // also appear in "unopened".
      opened[note_key] = opening.text ? nlohmann::ordered_json(*opening.text) : nlohmann::ordered_json(nullptr);
      if (!opening.text) unopened[note_key] = problem_name(opening.problem);
    }
  }
  return nlohmann::ordered_json{{"values", std::move(opened)}, {"unopened", std::move(unopened)}};
}

}  // namespace rackward
