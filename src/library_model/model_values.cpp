// The readers, over the JSON library's values.
#include "library_model/model_values.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace rackward {
namespace {

// Decodes the UTF-8 character at index; nothing for a byte that starts no well-formed character.
std::optional<std::pair<char32_t, std::size_t>> character_at(std::string_view text, std::size_t index) {
  // index must be below text.size(); model_whitespace_length checks this before calling.
  const auto lead = static_cast<unsigned char>(text[index]);
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  std::size_t length = 0;
  // Lead bytes C0, C1 and those above F4 start no character here and give nothing.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return std::nullopt;
  }
  // A character cut short by the end of the text gives nothing.
  if (index + length > text.size()) return std::nullopt;
  // The mask keeps the lead's payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t value = lead & (0x7Fu >> length);
  for (std::size_t offset = 1; offset < length; ++offset) {
    const auto next = static_cast<unsigned char>(text[index + offset]);
    // Each following byte must have the form 10xxxxxx.
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  return std::pair<char32_t, std::size_t>{value, length};
}

// The shortest text that reads back as the number, as the interface prints numbers.
std::string number_text(double number) {
  // Whole numbers below 1e21 print in full without fraction or exponent, e.g. 1e20 gives 21
  // digits; "-0" is written as "0".
  if (number == std::floor(number) && std::fabs(number) < 1e21) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", number);
    return std::string(text) == "-0" ? "0" : text;
  }
  // Other numbers take the JSON library's dump, the shortest text that reads back as the same
  // double.
  auto text = nlohmann::json(number).dump();
  // The interface writes exponents without leading zeros ("1e-7", not "1e-07").
  if (const auto exponent = text.find('e'); exponent != std::string::npos) {
    // exponent + 2 skips the 'e' and its sign; the loop keeps at least one digit, so "1e-07"
    // becomes "1e-7".
    auto digits = exponent + 2;
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  }
  return text;
}

}  // namespace

bool is_present(const nlohmann::json* value) {
  if (value == nullptr || value->is_null()) return false;
  if (value->is_string()) return !value->get_ref<const std::string&>().empty();
  // 0 and false count as not given, like null and ""; arrays and objects count as given even when
  // empty.
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_boolean()) return value->get<bool>();
  return true;
}

std::string text_of(const nlohmann::json* value) {
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  // Unsigned is checked first so large unsigned values keep their exact digits; null, arrays and
  // objects give an empty text.
  if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
  if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
  if (value->is_number_float()) return number_text(value->get<double>());
  return {};
}

const nlohmann::json* member_of(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::string first_text(const nlohmann::json& object, std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    // The names are tried in order, so the first one listed takes priority.
    const auto* value = member_of(object, name);
    if (is_present(value)) return text_of(value);
  }
  return {};
}

std::vector<std::string> text_list(const nlohmann::json* value) {
  std::vector<std::string> texts;
  if (value == nullptr || !value->is_array()) return texts;
  for (const auto& item : *value) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

std::optional<double> number_of(const nlohmann::json* value) {
  // A number in text such as "5" gives nothing; there is no conversion from strings.
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

nlohmann::ordered_json json_number(double number) {
  // Below 9e15 a whole double fits an int64 exactly, so 3.0 is written as 3; 2.5 and 1e16 stay
  // doubles.
  if (number == std::floor(number) && std::fabs(number) < 9.0e15) return static_cast<std::int64_t>(number);
  return number;
}

bool is_model_whitespace(char32_t character) {
  return (character >= 0x09 && character <= 0x0D) || character == 0x20 || character == 0xA0 || character == 0x1680 ||
         (character >= 0x2000 && character <= 0x200A) || character == 0x2028 || character == 0x2029 ||
         character == 0x202F || character == 0x205F || character == 0x3000 || character == 0xFEFF;
}

std::size_t model_whitespace_length(std::string_view text, std::size_t index) {
  if (index >= text.size()) return 0;
  // Malformed UTF-8 at index counts as no white space, so trimming stops there.
  const auto character = character_at(text, index);
  return character && is_model_whitespace(character->first) ? character->second : 0;
}

std::string_view trim_model_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (const auto length = model_whitespace_length(text, begin)) begin += length;
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0u) == 0x80u) --start;
    const auto length = model_whitespace_length(text, start);
    // The character must end exactly at end; a malformed tail stops the trim rather than dropping
    // stray bytes.
    if (length == 0 || start + length != end) break;
    end = start;
  }
  // The result views the input's bytes, so the caller must keep the text alive while using it.
  return text.substr(begin, end - begin);
}

}  // namespace rackward
