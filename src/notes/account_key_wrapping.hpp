// The notes key of a cloud account, wrapped for the cloud: XChaCha20-Poly1305 under a key that
// Argon2id derives from the account's password or from its recovery code, with a random salt of
// its own. The cloud keeps only the wrapped forms; neither the key nor a secret ever leaves this
// computer in the clear.
//
// The JSON of a wrapped key, its members in this order:
//   {"version": 1, "algorithm": "argon2id13-xchacha20poly1305", "kind": "password" or
//    "recovery-code", "salt": base64 of 16 bytes, "opslimit": Argon2id passes, "memlimit": Argon2id
//    memory in bytes, "nonce": base64 of 24 bytes, "ciphertext": base64 of 48 bytes (the key and
//    its tag)}
// Base64 is the standard alphabet with padding. The version, the kind and the account's user id
// are authenticated with the key, so a wrapped key opens for its own account and kind only.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// How hard the derivation works: Argon2id's passes and memory.
struct DerivationLimits {
  unsigned long long opslimit;
  std::size_t memlimit;
};

// libsodium's moderate limits (3 passes over 256 MiB): what every new wrapped key uses.
DerivationLimits moderate_derivation_limits();

// What a key is wrapped under.
enum class WrappingSecret { password, recovery_code };

struct WrappedAccountKey {
  WrappingSecret kind;
  std::array<unsigned char, 16> salt;
  DerivationLimits limits;
  std::array<unsigned char, 24> nonce;
  std::array<unsigned char, NoteKey::size + 16> ciphertext;
};

// Wraps the key under the secret (a password's bytes, or a recovery code's) with a fresh salt and
// nonce. Fails only when the derivation cannot have the memory it needs.
Outcome<WrappedAccountKey> wrap_account_key(const NoteKey& key, std::string_view user_id, WrappingSecret kind,
                                            std::string_view secret, DerivationLimits limits);

// The key inside; fails with a sentence for the user when the secret is not the one it was wrapped
// under (or the wrapped key was changed, which cannot be told apart), or memory is short.
Outcome<NoteKey> unwrap_account_key(const WrappedAccountKey& wrapped, std::string_view user_id,
                                    std::string_view secret);

nlohmann::ordered_json wrapped_account_key_json(const WrappedAccountKey& wrapped);

// Reads a wrapped key as the cloud gives it, which must be of the expected kind. Limits are
// accepted from libsodium's least up to its sensitive ones; a failure says what is wrong.
Outcome<WrappedAccountKey> wrapped_account_key_from_json(const nlohmann::json& json, WrappingSecret expected);

}  // namespace rackward
