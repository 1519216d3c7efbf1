// The wrapping over libsodium: crypto_pwhash with Argon2id 1.3 for the derivation, the IETF
// XChaCha20-Poly1305 construction for the key.
#include "notes/account_key_wrapping.hpp"

#include <sodium.h>

#include <optional>

namespace rackward {
namespace {

// Written as "version" in the JSON and inside the associated data. wrapped_account_key_from_json
// accepts only this value.
constexpr int version = 1;
constexpr const char* algorithm = "argon2id13-xchacha20poly1305";
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;
constexpr const char* damaged = "The notes key kept in the cloud cannot be used: ";

const char* kind_name(WrappingSecret kind) {
  return kind == WrappingSecret::password ? "password" : "recovery-code";
}

// For example, "rackward account key 1:password:u42". Because this text is the associated data, a
// wrapped form used with another user id or kind fails to decrypt.
std::string associated_data(WrappingSecret kind, std::string_view user_id) {
  return "rackward account key " + std::to_string(version) + ":" + kind_name(kind) + ":" + std::string(user_id);
}

// The wrapping key that Argon2id derives; nothing when the memory it asks for cannot be had.
std::optional<NoteKey> derived_key(std::string_view secret, const std::array<unsigned char, 16>& salt,
                                   DerivationLimits limits) {
  NoteKey derived;
  // crypto_pwhash derives NoteKey::size bytes from the secret and salt, and answers nonzero when
  // it cannot run under the limits.
  if (crypto_pwhash(derived.data(), NoteKey::size, secret.data(), secret.size(), salt.data(), limits.opslimit,
                    limits.memlimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return derived;
}

template <std::size_t Size>
std::string base64_of(const std::array<unsigned char, Size>& bytes) {
  // sodium_base64_ENCODED_LEN counts the terminating zero. For 16 bytes it is 25: 24 base64
  // characters plus the zero, trimmed to 24 below.
  std::string text(sodium_base64_ENCODED_LEN(Size, base64_variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), Size, base64_variant);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

// The bytes of a member that must be base64 of exactly Size bytes.
template <std::size_t Size>
std::optional<std::array<unsigned char, Size>> bytes_of(const nlohmann::json& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end() || !found->is_string()) return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  std::array<unsigned char, Size> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Decoding is strict: there are no characters to ignore, the result must be exactly Size bytes,
  // and decoding must stop at the text's end, so trailing characters fail.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end, base64_variant) !=
          0 ||
      length != Size || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

// A member that must be a whole number, not below zero, written with or without a sign.
std::optional<unsigned long long> whole_number(const nlohmann::json& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end() || !found->is_number_integer()) return std::nullopt;
  // A non-negative JSON integer may be held as unsigned or signed. A signed value is accepted only
  // when it is not negative, so -1 is refused.
  if (found->is_number_unsigned()) return found->get<unsigned long long>();
  const auto value = found->get<long long>();
  if (value < 0) return std::nullopt;
  return static_cast<unsigned long long>(value);
}

}  // namespace

DerivationLimits moderate_derivation_limits() {
  // These are libsodium's moderate presets for crypto_pwhash.
  return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

Outcome<WrappedAccountKey> wrap_account_key(const NoteKey& key, std::string_view user_id, WrappingSecret kind,
                                            std::string_view secret, DerivationLimits limits) {
  if (sodium_init() < 0) return Outcome<WrappedAccountKey>::failure("The sealing library did not start.");
  // The members are kind, salt, limits, nonce and ciphertext, in that order. Salt and nonce are
  // filled next.
  WrappedAccountKey wrapped{kind, {}, limits, {}, {}};
  // A fresh random salt and nonce on each wrap mean the same key wrapped twice gives different
  // forms.
  randombytes_buf(wrapped.salt.data(), wrapped.salt.size());
  randombytes_buf(wrapped.nonce.data(), wrapped.nonce.size());
  const auto wrapping = derived_key(secret, wrapped.salt, limits);
  if (!wrapping) return Outcome<WrappedAccountKey>::failure("There is not enough memory to protect the notes key.");
  const auto associated = associated_data(kind, user_id);
  unsigned long long length = 0;
  // ciphertext holds the key followed by the 16-byte authentication tag.
  crypto_aead_xchacha20poly1305_ietf_encrypt(wrapped.ciphertext.data(), &length, key.data(), NoteKey::size,
                                             reinterpret_cast<const unsigned char*>(associated.data()),
                                             associated.size(), nullptr, wrapped.nonce.data(), wrapping->data());
  return wrapped;
}

Outcome<NoteKey> unwrap_account_key(const WrappedAccountKey& wrapped, std::string_view user_id,
                                    std::string_view secret) {
  if (sodium_init() < 0) return Outcome<NoteKey>::failure("The sealing library did not start.");
  // The stored salt and limits repeat the derivation made when the key was wrapped.
  const auto wrapping = derived_key(secret, wrapped.salt, wrapped.limits);
  if (!wrapping) return Outcome<NoteKey>::failure("There is not enough memory to open the notes key.");
  const auto associated = associated_data(wrapped.kind, user_id);
  NoteKey key;
  unsigned long long length = 0;
  // A wrong secret, another user id or kind, or altered bytes all fail the tag check here. Each is
  // reported as the secret not opening the key.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(key.data(), &length, nullptr, wrapped.ciphertext.data(),
                                                 wrapped.ciphertext.size(),
                                                 reinterpret_cast<const unsigned char*>(associated.data()),
                                                 associated.size(), wrapped.nonce.data(), wrapping->data()) != 0) {
    return Outcome<NoteKey>::failure(wrapped.kind == WrappingSecret::password
                                         ? "The password does not open the notes key of this account."
                                         : "The recovery code does not open the notes key of this account.");
  }
  return key;
}

nlohmann::ordered_json wrapped_account_key_json(const WrappedAccountKey& wrapped) {
  // ordered_json keeps the members in the order written here.
  return {{"version", version},
          {"algorithm", algorithm},
          {"kind", kind_name(wrapped.kind)},
          {"salt", base64_of(wrapped.salt)},
          {"opslimit", wrapped.limits.opslimit},
          {"memlimit", wrapped.limits.memlimit},
          {"nonce", base64_of(wrapped.nonce)},
          {"ciphertext", base64_of(wrapped.ciphertext)}};
}

Outcome<WrappedAccountKey> wrapped_account_key_from_json(const nlohmann::json& json, WrappingSecret expected) {
  using Result = Outcome<WrappedAccountKey>;
  if (!json.is_object()) return Result::failure(std::string(damaged) + "it is not a JSON object.");
  // A missing or non-integer version gives nullopt, which compares unequal to 1 and fails.
  if (whole_number(json, "version") != static_cast<unsigned long long>(version)) {
    return Result::failure(std::string(damaged) + "its version is not one that this version of Rackward knows.");
  }
  const auto named = json.find("algorithm");
  if (named == json.end() || *named != algorithm) {
    return Result::failure(std::string(damaged) + "its algorithm is not " + algorithm + ".");
  }
  const auto kind = json.find("kind");
  if (kind == json.end() || *kind != kind_name(expected)) {
    return Result::failure(std::string(damaged) + "it is not the one wrapped under the " +
                           (expected == WrappingSecret::password ? "password." : "recovery code."));
  }
  const auto salt = bytes_of<16>(json, "salt");
  const auto nonce = bytes_of<24>(json, "nonce");
  // The expected size is the key plus the 16-byte tag, matching what wrap_account_key writes.
  const auto ciphertext = bytes_of<NoteKey::size + 16>(json, "ciphertext");
  if (!salt || !nonce || !ciphertext) {
    return Result::failure(std::string(damaged) + "its salt, nonce or ciphertext is not base64 of the right length.");
  }
  const auto opslimit = whole_number(json, "opslimit");
  const auto memlimit = whole_number(json, "memlimit");
  // The limits must lie between libsodium's MIN and SENSITIVE values, so a stored form cannot ask
  // for more than the sensitive preset.
  if (!opslimit || *opslimit < crypto_pwhash_OPSLIMIT_MIN || *opslimit > crypto_pwhash_OPSLIMIT_SENSITIVE ||
      !memlimit || *memlimit < crypto_pwhash_MEMLIMIT_MIN || *memlimit > crypto_pwhash_MEMLIMIT_SENSITIVE) {
    return Result::failure(std::string(damaged) + "its limits are outside those Rackward accepts.");
  }
  // The kind is the expected one, already checked above. memlimit is narrowed to std::size_t.
  return WrappedAccountKey{expected, *salt, {*opslimit, static_cast<std::size_t>(*memlimit)}, *nonce, *ciphertext};
}

}  // namespace rackward
