// The status file.
#include "packages/dpkg_status.hpp"

#include <algorithm>

#include "common/unicode_text.hpp"
#include "packages/deb822_fields.hpp"

namespace rackward {
namespace {

// The Status field holds three words: wanted, flag, state; the state says whether the files are there.
bool files_are_installed(std::string_view status) {
  const auto words = split_at_whitespace(status);
  if (words.size() != 3) return false;
  return words[2] != "not-installed" && words[2] != "config-files";
}

}  // namespace

bool is_debian_package_name(std::string_view name) {
  const auto allowed = [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') || character == '+' ||
           character == '-' || character == '.';
  };
  if (name.size() < 2 || !std::all_of(name.begin(), name.end(), allowed)) return false;
  return name.front() != '+' && name.front() != '-' && name.front() != '.';
}

std::unordered_map<std::string, DpkgPackage> installed_dpkg_packages(std::string_view status) {
  std::unordered_map<std::string, DpkgPackage> packages;
  for_each_paragraph(status, [&packages](std::string_view paragraph) {
    const auto name = field_value(paragraph, "Package");
    const auto state = field_value(paragraph, "Status");
    if (!name || !state || !is_debian_package_name(*name) || !files_are_installed(*state)) return true;
    if (packages.contains(*name)) return true;
    packages.emplace(*name, DpkgPackage{field_value(paragraph, "Version").value_or(""),
                                        field_value(paragraph, "Homepage").value_or("")});
    return true;
  });
  return packages;
}

}  // namespace rackward
