// dpkg's status file: the packages installed on the computer, with their versions and home pages.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace rackward {

struct DpkgPackage {
  std::string version;   // the Debian version, as dpkg holds it
  std::string homepage;  // empty when the package names none
};

// Package name to package, for the packages whose files are on the computer: every state but
// not-installed and config-files (a removed package whose configuration files stay). A package
// installed for several architectures is listed once, with the first paragraph's values.
std::unordered_map<std::string, DpkgPackage> installed_dpkg_packages(std::string_view status);

// Whether a text can be a Debian package name: lower-case letters, digits and "+-.", at least two
// characters, beginning with a letter or digit. Names from elsewhere are checked before they are
// joined into a path or handed on.
bool is_debian_package_name(std::string_view name);

}  // namespace rackward
