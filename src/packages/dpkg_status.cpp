// The status file.
#include "packages/dpkg_status.hpp"

#include <algorithm>
#include <optional>

#include "common/unicode_text.hpp"
#include "packages/deb822_fields.hpp"

namespace rackward {
namespace {

// The Status field holds three words: wanted, flag, state; the state says whether the files are there.
bool files_are_installed(std::string_view status) {
  // For "install ok installed" the third word is "installed"; states such as half-installed also
  // count as files present.
  const auto words = split_at_whitespace(status);
  // A paragraph without a Status field leaves the state empty, which gives no words and so counts
  // as not installed.
  if (words.size() != 3) return false;
  return words[2] != "not-installed" && words[2] != "config-files";
}

}  // namespace

bool is_debian_package_name(std::string_view name) {
  const auto allowed = [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') || character == '+' ||
           character == '-' || character == '.';
  };
  // An empty name fails here, so a paragraph with no Package field is never kept.
  if (name.size() < 2 || !std::all_of(name.begin(), name.end(), allowed)) return false;
  return name.front() != '+' && name.front() != '-' && name.front() != '.';
}

std::unordered_map<std::string, DpkgPackage> installed_dpkg_packages(std::string_view status) {
  // One pass over the lines: the file of a computer with thousands of packages is megabytes long,
  // and only four single-line fields of each paragraph matter.
  std::unordered_map<std::string, DpkgPackage> packages;
  // Views into the status text, valid while it lives; finish_paragraph reads them before it resets
  // them.
  std::string_view name;
  std::string_view state;
  DpkgPackage package;
  const auto finish_paragraph = [&] {
    // The first paragraph of a name wins: a later one, such as the same package for another
    // architecture, is dropped.
    if (is_debian_package_name(name) && files_are_installed(state) && !packages.contains(std::string(name))) {
      packages.emplace(std::string(name), std::move(package));
    }
    name = {};
    state = {};
    package = {};
  };
  // "Package: x42-plugins" gives "x42-plugins"; the field name is compared without regard to ASCII
  // case.
  const auto value_of = [](std::string_view line, std::string_view field) -> std::optional<std::string_view> {
    if (line.size() <= field.size() || line[field.size()] != ':') return std::nullopt;
    if (!equals_ignoring_ascii_case(line.substr(0, field.size()), field)) return std::nullopt;
    return strip_ascii_characters(line.substr(field.size() + 1), " \t\r");
  };
  std::size_t start = 0;
  while (start <= status.size()) {
    auto end = status.find('\n', start);
    if (end == std::string_view::npos) end = status.size();
    const auto line = status.substr(start, end - start);
    if (is_blank_line(line)) {
      finish_paragraph();
    } else if (line.front() != ' ' && line.front() != '\t') {
      if (const auto value = value_of(line, "Package")) {
        name = *value;
      } else if (const auto state_value = value_of(line, "Status")) {
        state = *state_value;
      } else if (const auto version = value_of(line, "Version")) {
        package.version = std::string(*version);
      } else if (const auto homepage = value_of(line, "Homepage")) {
        package.homepage = std::string(*homepage);
      }
    }
    if (end == status.size()) break;
    start = end + 1;
  }
  // Keeps the last paragraph when the file does not end with a blank line; otherwise it finds an
  // empty name and adds nothing.
  finish_paragraph();
  return packages;
}

}  // namespace rackward
