// Paragraph fields.
#include "packages/deb822_fields.hpp"

#include <algorithm>

#include "common/unicode_text.hpp"

namespace rackward {

// An empty line counts as blank too, since all_of holds over no characters; a trailing '\r' is
// allowed so that text with CRLF line ends still parts paragraphs.
bool is_blank_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char character) { return character == ' ' || character == '\t' || character == '\r'; });
}

std::optional<std::string> field_value(std::string_view paragraph, std::string_view name) {
  std::optional<std::string> value;
  std::size_t start = 0;
  while (start < paragraph.size()) {
    auto end = paragraph.find('\n', start);
    if (end == std::string_view::npos) end = paragraph.size();
    const auto line = paragraph.substr(start, end - start);
    start = end + 1;
    const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    // Once the field is found, each following line that begins with a blank or tab continues it;
    // the first line that does not ends the value, so a later field of the same name is never
    // read.
    if (value) {
      if (!continuation) break;
      const auto piece = strip_ascii_characters(line, " \t\r");
      // A lone "." stands for an empty line inside a value.
      *value += '\n';
      if (piece != ".") *value += piece;
      continue;
    }
    // The colon must follow the name at once, so asking for "Package" does not match a
    // "Package-Type:" line.
    if (continuation || line.size() <= name.size() || line[name.size()] != ':') continue;
    if (!equals_ignoring_ascii_case(line.substr(0, name.size()), name)) continue;
    value = std::string(strip_ascii_characters(line.substr(name.size() + 1), " \t\r"));
  }
  return value;
}

}  // namespace rackward
