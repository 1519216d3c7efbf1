// The family of the Linux distribution, read from os-release: which package manager's commands
// and package names apply on this computer.
#pragma once

#include <string>
#include <string_view>

namespace rackward {

// From the text of an os-release file: the first of ID and the words of ID_LIKE, in that order,
// that belongs to a family known here, as the family's name: "debian" (Debian, Ubuntu and their
// derivatives), "fedora" (with RHEL and CentOS), "arch", "suse" (openSUSE, SLES), "alpine". A
// distribution of no known family is named by its ID, when that is a plain lower-case word; the
// answer is empty when the file names nothing.
std::string distribution_family_from_os_release(std::string_view os_release);

// The family from the first of the two files that can be read (/etc/os-release, then
// /usr/lib/os-release); empty when neither can.
std::string linux_distribution_family(const std::string& os_release_path, const std::string& fallback_path);

}  // namespace rackward
