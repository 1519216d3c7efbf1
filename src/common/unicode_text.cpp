// The text library. Decoding follows the Unicode recommendation for replacing ill-formed
// sequences; the case tables themselves are GLib's.
#include "common/unicode_text.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace rackward {
namespace {

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

// Decodes one character at index; on failure gives the length of the maximal invalid subpart
// (at least one byte) with no value.
std::pair<std::optional<char32_t>, std::size_t> decode_at(std::string_view bytes, std::size_t index) {
  const auto lead = byte_at(bytes, index);
  if (lead < 0x80) return {char32_t{lead}, 1};
  std::size_t length = 0;
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t offset = 1; offset < length; ++offset) {
    if (index + offset >= bytes.size()) return {std::nullopt, offset};
    const auto next = byte_at(bytes, index + offset);
    const auto low = offset == 1 ? second_low : std::uint8_t{0x80};
    const auto high = offset == 1 ? second_high : std::uint8_t{0xBF};
    if (next < low || next > high) return {std::nullopt, offset};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {value, length};
}

void append_utf8(std::string& text, char32_t character) {
  std::array<gchar, 8> encoded{};
  const auto length = g_unichar_to_utf8(static_cast<gunichar>(character), encoded.data());
  text.append(encoded.data(), static_cast<std::size_t>(length));
}

char ascii_lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

char ascii_upper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

struct GlibTextDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

constexpr char32_t capital_i_with_dot_above = 0x130;

// Paths, names and identifiers are nearly always plain ASCII, which needs no decoding.
// Eight bytes are tested at once while they last.
std::size_t ascii_prefix_length(std::string_view text) {
  constexpr std::uint64_t high_bits = 0x8080808080808080U;
  std::size_t length = 0;
  for (; length + sizeof(std::uint64_t) <= text.size(); length += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + length, sizeof word);
    if ((word & high_bits) != 0) break;
  }
  while (length < text.size() && byte_at(text, length) < 0x80) ++length;
  return length;
}
constexpr std::string_view small_i_with_combining_dot = "i\xCC\x87";

}  // namespace

bool is_utf8_text(std::string_view bytes) {
  for (std::size_t index = ascii_prefix_length(bytes); index < bytes.size();) {
    const auto [character, length] = decode_at(bytes, index);
    if (!character) return false;
    index += length;
  }
  return true;
}

std::string text_from_bytes(std::string_view bytes) {
  if (is_utf8_text(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t index = 0; index < bytes.size();) {
    const auto [character, length] = decode_at(bytes, index);
    if (character) {
      text.append(bytes.substr(index, length));
    } else {
      append_utf8(text, U'\uFFFD');
    }
    index += length;
  }
  return text;
}

bool is_unicode_whitespace(char32_t character) {
  return (character >= 0x09 && character <= 0x0D) || character == 0x20 || character == 0x85 || character == 0xA0 ||
         character == 0x1680 || (character >= 0x2000 && character <= 0x200A) || character == 0x2028 ||
         character == 0x2029 || character == 0x202F || character == 0x205F || character == 0x3000;
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [character, length] = decode_at(text, begin);
    if (!character || !is_unicode_whitespace(*character)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (byte_at(text, start) & 0xC0u) == 0x80u) --start;
    const auto [character, length] = decode_at(text, start);
    if (!character || start + length != end || !is_unicode_whitespace(*character)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
  return trim_whitespace(text).empty();
}

std::vector<std::string_view> split_at_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = 0;
  for (std::size_t index = 0; index < text.size();) {
    const auto [character, length] = decode_at(text, index);
    if (character && is_unicode_whitespace(*character)) {
      if (index > piece_start) pieces.push_back(text.substr(piece_start, index - piece_start));
      piece_start = index + length;
    }
    index += length;
  }
  if (text.size() > piece_start) pieces.push_back(text.substr(piece_start));
  return pieces;
}

std::string_view strip_ascii_characters(std::string_view text, std::string_view characters) {
  const auto first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

std::string to_unicode_lower(std::string_view text) {
  const auto ascii_length = ascii_prefix_length(text);
  std::string lowered(text.substr(0, ascii_length));
  for (auto& character : lowered) character = ascii_lower(character);
  if (ascii_length == text.size()) return lowered;
  lowered.reserve(text.size());
  for (std::size_t index = ascii_length; index < text.size();) {
    const auto [character, length] = decode_at(text, index);
    if (!character || *character < 0x80) {
      for (std::size_t offset = 0; offset < length; ++offset) lowered += ascii_lower(text[index + offset]);
    } else if (*character == capital_i_with_dot_above) {
      lowered += small_i_with_combining_dot;
    } else {
      append_utf8(lowered, g_unichar_tolower(static_cast<gunichar>(*character)));
    }
    index += length;
  }
  return lowered;
}

std::string to_unicode_upper(std::string_view text) {
  if (text.empty()) return {};
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char character) { return static_cast<unsigned char>(character) < 0x80; });
  if (ascii) {
    std::string raised(text);
    for (auto& character : raised) character = ascii_upper(character);
    return raised;
  }
  const std::unique_ptr<gchar, GlibTextDeleter> mapped(g_utf8_strup(text.data(), static_cast<gssize>(text.size())));
  return mapped ? std::string(mapped.get()) : std::string(text);
}

std::string upper_first_character(std::string_view text) {
  if (text.empty()) return {};
  const auto [character, length] = decode_at(text, 0);
  if (!character) return std::string(text);
  return to_unicode_upper(text.substr(0, length)) + std::string(text.substr(length));
}

std::string to_ascii_lower(std::string_view text) {
  std::string lower(text);
  for (auto& character : lower) character = ascii_lower(character);
  return lower;
}

bool equals_ignoring_ascii_case(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char one, char other) {
           return ascii_lower(one) == ascii_lower(other);
         });
}

void replace_every(std::string& text, std::string_view piece, std::string_view replacement) {
  if (piece.empty()) return;
  std::size_t found = 0;
  while ((found = text.find(piece, found)) != std::string::npos) {
    text.replace(found, piece.size(), replacement);
    found += replacement.size();
  }
}

void remove_every(std::string& text, std::string_view piece) {
  if (piece.empty()) return;
  auto found = text.find(piece);
  if (found == std::string::npos) return;
  // What is kept moves left in place; the text right of the reading position is still the
  // original, so the search goes on in it.
  std::size_t write = found;
  std::size_t read = found + piece.size();
  while (true) {
    found = text.find(piece, read);
    const auto end = found == std::string::npos ? text.size() : found;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(read), text.begin() + static_cast<std::ptrdiff_t>(end),
              text.begin() + static_cast<std::ptrdiff_t>(write));
    write += end - read;
    if (found == std::string::npos) break;
    read = found + piece.size();
  }
  text.resize(write);
}

}  // namespace rackward
