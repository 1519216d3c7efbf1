// Distribution families, from the ID and ID_LIKE of os-release.
#include "platform/linux/linux_distribution.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "common/file_reading.hpp"
#include "common/unicode_text.hpp"
#include "platform/linux/environment_file.hpp"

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
  const auto id = to_ascii_lower(trim_whitespace(environment_file_value(os_release, "ID").value_or("")));
  std::vector<std::string> words{id};
  const auto like = environment_file_value(os_release, "ID_LIKE").value_or("");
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
