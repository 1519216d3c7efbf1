// Reading one value of an environment-style file.
#include "platform/linux/environment_file.hpp"

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

std::string unquoted(std::string_view value) {
  std::string text;
  char quote = '\0';
  for (std::size_t index = 0; index < value.size(); ++index) {
    const char character = value[index];
    if (quote == '\'') {
      if (character == '\'') {
        quote = '\0';
      } else {
        text += character;
      }
    } else if (character == '\\' && index + 1 < value.size()) {
      text += value[++index];
    } else if (quote == '"' && character == '"') {
      quote = '\0';
    } else if (quote == '\0' && (character == '"' || character == '\'')) {
      quote = character;
    } else {
      text += character;
    }
  }
  return text;
}

}  // namespace

std::optional<std::string> environment_file_value(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const auto line = strip_ascii_characters(text.substr(start, end - start), " \t\r");
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      value = unquoted(line.substr(key.size() + 1));
    }
    start = end + 1;
  }
  return value;
}

}  // namespace rackward
