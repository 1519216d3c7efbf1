// One pass over the bytes, outside strings, with what came last before each comma and what comes
// next after it.
#include "scanner/json_trailing_commas.hpp"

#include <cstddef>
#include <vector>

namespace rackward {
namespace {

bool is_json_whitespace(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// Whether the comma at this position closes a list: a value came before it and a closing bracket
// follows.
bool is_trailing_comma(std::string_view text, std::size_t comma, char before) {
  if (before == '\0' || before == '[' || before == '{' || before == ',' || before == ':') return false;
  auto next = comma + 1;
  while (next < text.size() && is_json_whitespace(text[next])) ++next;
  return next < text.size() && (text[next] == '}' || text[next] == ']');
}

}  // namespace

std::optional<std::string> without_trailing_commas(std::string_view text) {
  std::vector<std::size_t> trailing;
  bool in_string = false;
  bool escaped = false;
  char before = '\0';  // the last byte outside white space; a string counts by its closing quote
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (character == '\\') {
        escaped = true;
      } else if (character == '"') {
        in_string = false;
        before = '"';
      }
      continue;
    }
    if (is_json_whitespace(character)) continue;
    if (character == '"') {
      in_string = true;
    } else if (character == ',' && is_trailing_comma(text, index, before)) {
      trailing.push_back(index);
      // What precedes the next member is still the value before this comma.
      continue;
    }
    before = character;
  }
  if (trailing.empty()) return std::nullopt;
  std::string relaxed;
  relaxed.reserve(text.size() - trailing.size());
  std::size_t start = 0;
  for (const auto comma : trailing) {
    relaxed.append(text.substr(start, comma - start));
    start = comma + 1;
  }
  relaxed.append(text.substr(start));
  return relaxed;
}

}  // namespace rackward
