// Permission bits for the notes tests, beside the shared temporary folder and files.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward::test_support {

namespace fs = std::filesystem;

// The permission bits of a file or folder, such as 0600.
inline unsigned permissions_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777U;
}

}  // namespace rackward::test_support
