// Distribution families. os-release is an environment-style file: KEY=value lines whose values
// may be quoted as in the shell.
#include "platform/linux/linux_distribution.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "common/file_reading.hpp"
#include "common/unicode_text.hpp"

namespace rackward {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> families{{
    {"debian", "debian"},
    {"ubuntu", "debian"},
    {"fedora", "fedora"},
    {"rhel", "fedora"},
    {"centos", "fedora"},
    {"arch", "arch"},
    {"suse", "suse"},
    {"opensuse", "suse"},
    {"sles", "suse"},
    {"sled", "suse"},
    {"alpine", "alpine"},
}};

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

std::optional<std::string> value_of(std::string_view text, std::string_view key) {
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

std::optional<std::string_view> family_of(std::string_view word) {
  for (const auto& [name, family] : families) {
    if (word == name) return family;
  }
  // openSUSE names each of its editions: opensuse-leap, opensuse-tumbleweed.
  if (word.starts_with("opensuse-")) return "suse";
  return std::nullopt;
}

bool is_plain_word(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') || character == '-' ||
           character == '_' || character == '.';
  });
}

}  // namespace

std::string distribution_family_from_os_release(std::string_view os_release) {
  const auto id = to_ascii_lower(trim_whitespace(value_of(os_release, "ID").value_or("")));
  std::vector<std::string> words{id};
  const auto like = value_of(os_release, "ID_LIKE").value_or("");
  for (const auto word : split_at_whitespace(like)) words.push_back(to_ascii_lower(word));
  for (const auto& word : words) {
    if (const auto family = family_of(word)) return std::string(*family);
  }
  return is_plain_word(id) ? id : std::string();
}

std::string linux_distribution_family(const std::string& os_release_path, const std::string& fallback_path) {
  for (const auto* path : {&os_release_path, &fallback_path}) {
    if (const auto text = read_whole_file(path->c_str())) return distribution_family_from_os_release(*text);
  }
  return {};
}

}  // namespace rackward
