// Recovery codes over libsodium's generator and BLAKE2b, which gives the check group.
#include "notes/recovery_code.hpp"

#include <sodium.h>

#include <cstdint>

namespace rackward {
namespace {

constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// 160 bits divide into exactly 32 groups of five, so no padding bits remain.
constexpr std::size_t data_characters = RecoveryCode::size * 8 / 5;  // 32
constexpr std::size_t check_characters = 4;
constexpr std::size_t code_characters = data_characters + check_characters;

// 20 bits of a hash of the bytes, as four characters.
std::string check_group(const RecoveryCode& code) {
  static constexpr std::string_view purpose = "rackward recovery code check";
  std::array<unsigned char, crypto_generichash_BYTES_MIN> hash{};
  crypto_generichash(hash.data(), hash.size(), code.data(), RecoveryCode::size,
                     reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size());
  const std::uint32_t bits = (static_cast<std::uint32_t>(hash[0]) << 12) | (static_cast<std::uint32_t>(hash[1]) << 4) |
                             (static_cast<std::uint32_t>(hash[2]) >> 4);
  std::string group;
  for (int shift = 15; shift >= 0; shift -= 5) group += alphabet[(bits >> shift) & 31U];
  return group;
}

// The value of a character as typed, or -1 for one that no code holds.
int value_of(char character) {
  if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  if (character == 'O') character = '0';
  if (character == 'I' || character == 'L') character = '1';
  const auto found = alphabet.find(character);
  return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

}  // namespace

// Each copy zeroes its own bytes when it ends.
RecoveryCode::~RecoveryCode() {
  sodium_memzero(bytes_.data(), bytes_.size());
}

Outcome<RecoveryCode> new_recovery_code() {
  if (sodium_init() < 0) return Outcome<RecoveryCode>::failure("The system's random source is not available.");
  RecoveryCode code;
  randombytes_buf(code.data(), RecoveryCode::size);
  return code;
}

std::string recovery_code_text(const RecoveryCode& code) {
  std::string characters;
  std::uint32_t buffer = 0;
  int buffered = 0;
  // Bytes enter the buffer and leave as 5-bit characters from the top. After the first byte one
  // character leaves and 3 bits wait; after the second, two leave and 1 waits. Bits shifted out of
  // the 32-bit buffer have already been written.
  for (std::size_t index = 0; index < RecoveryCode::size; ++index) {
    buffer = (buffer << 8) | code.data()[index];
    buffered += 8;
    while (buffered >= 5) {
      buffered -= 5;
      characters += alphabet[(buffer >> buffered) & 31U];
    }
  }
  characters += check_group(code);
  std::string text;
  // A hyphen goes before every fourth character except the first, which gives nine groups of four
  // and 44 characters in all.
  for (std::size_t index = 0; index < characters.size(); ++index) {
    if (index > 0 && index % 4 == 0) text += '-';
    text += characters[index];
  }
  sodium_memzero(characters.data(), characters.size());
  return text;
}

Outcome<RecoveryCode> recovery_code_from_text(std::string_view text) {
  std::array<int, code_characters> values{};
  std::size_t count = 0;
  bool foreign = false;
  // Counting goes on past 36 characters while storing only the first 36, so the message can give
  // the real count. A foreign character is reported before a wrong count.
  for (const char character : text) {
    if (character == ' ' || character == '-' || character == '\t' || character == '\n' || character == '\r') continue;
    const int value = value_of(character);
    if (value < 0) foreign = true;
    if (count < values.size()) values[count] = value;
    ++count;
  }
  if (foreign) {
    return Outcome<RecoveryCode>::failure(
        "A recovery code holds only letters and digits, in nine groups of four joined by hyphens.");
  }
  if (count != code_characters) {
    return Outcome<RecoveryCode>::failure(
        "A recovery code has 36 letters and digits, in nine groups of four; this one "
        "has " +
        std::to_string(count) + ".");
  }
  RecoveryCode code;
  std::uint32_t buffer = 0;
  int buffered = 0;
  std::size_t written = 0;
  // The first 32 values give back 160 bits, one byte each time eight are buffered, which is
  // exactly 20 bytes.
  for (std::size_t index = 0; index < data_characters; ++index) {
    buffer = (buffer << 5) | static_cast<std::uint32_t>(values[index]);
    buffered += 5;
    if (buffered >= 8) {
      buffered -= 8;
      code.data()[written++] = static_cast<unsigned char>((buffer >> buffered) & 0xFFU);
    }
  }
  const auto check = check_group(code);
  for (std::size_t index = 0; index < check_characters; ++index) {
    // Typed values are compared through the alphabet, so a check group typed in lower case or with
    // O for 0 still matches.
    if (alphabet[static_cast<std::size_t>(values[data_characters + index])] != check[index]) {
      sodium_memzero(values.data(), sizeof values);
      return Outcome<RecoveryCode>::failure(
          "The recovery code has a typing error: check it against the one you wrote down.");
    }
  }
  sodium_memzero(values.data(), sizeof values);
  return code;
}

}  // namespace rackward
