// Folder listings through opendir(3) and readdir(3), and the folder's identity from its handle.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/folder_listing.hpp"

namespace rackward {

std::optional<FolderListing> list_folder(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  struct stat status {};
  if (::fstat(::dirfd(listing), &status) != 0) {
    ::closedir(listing);
    return std::nullopt;
  }
  FolderListing result{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}, {}, {}};
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    result.entries.push_back({result.names.size(), name.size(), entry->d_type});
    result.names += name;
  }
  ::closedir(listing);
  return result;
}

}  // namespace rackward
