// The private folder over POSIX calls: the permissions are checked and changed through a
// descriptor of the folder itself, so that the folder that is closed is the one that was checked.
#include "common/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "common/file_descriptor.hpp"

namespace rackward {

Outcome<Nothing> make_private_folder(const std::filesystem::path& folder) {
  if (folder.empty()) return Outcome<Nothing>::failure("there is no folder to keep the files in");
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Outcome<Nothing>::failure("cannot create the folder " + folder.string() + ": " + std::strerror(errno));
  }
  const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.is_open()) {
    if (errno == ENOTDIR) return Outcome<Nothing>::failure("cannot use " + folder.string() + ": it is not a folder");
    return Outcome<Nothing>::failure("cannot open the folder " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0) {
    return Outcome<Nothing>::failure("cannot open the folder " + folder.string() + ": " + std::strerror(errno));
  }
  if ((status.st_mode & 077) != 0 && ::fchmod(opened.get(), status.st_mode & 0700) != 0) {
    return Outcome<Nothing>::failure("cannot close the folder " + folder.string() +
                                     " to other users: " + std::strerror(errno));
  }
  return Nothing{};
}

}  // namespace rackward
