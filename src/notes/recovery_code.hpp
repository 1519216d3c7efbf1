// The recovery code of a cloud account: 160 random bits, shown once at sign-up, that unwraps the
// account's notes key when its password is forgotten. Its text is 36 characters of Crockford's
// base32 (digits and capital letters without I, L, O and U, so that none is mistaken for another)
// in nine groups of four: 32 for the bits and a last group that checks them, so that a typing
// error is told as such rather than as a wrong code.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

class RecoveryCode {
 public:
  static constexpr std::size_t size = 20;

  RecoveryCode() = default;
  RecoveryCode(const RecoveryCode& other) = default;
  RecoveryCode& operator=(const RecoveryCode& other) = default;
  ~RecoveryCode();

  [[nodiscard]] unsigned char* data() { return bytes_.data(); }
  [[nodiscard]] const unsigned char* data() const { return bytes_.data(); }
  // The bytes as the secret that the derivation takes.
  [[nodiscard]] std::string_view secret() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::array<unsigned char, size> bytes_{};
};

Outcome<RecoveryCode> new_recovery_code();

// Such as "7K3M-Q9TX-...": nine groups of four joined by hyphens.
std::string recovery_code_text(const RecoveryCode& code);

// The code of a text as the user types it: letters in either case, I and L read as 1 and O as 0,
// spaces and hyphens anywhere. Fails with a sentence for the user.
Outcome<RecoveryCode> recovery_code_from_text(std::string_view text);

}  // namespace rackward
