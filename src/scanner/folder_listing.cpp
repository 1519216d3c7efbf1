// Folder listings through opendir(3) and readdir(3), which both macOS and Linux provide.
#include "scanner/folder_listing.hpp"

#include <dirent.h>
#include <sys/stat.h>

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

EntryKind entry_kind(const FolderEntry& entry, const std::string& path) {
  if (entry.type == DT_DIR) return EntryKind::folder;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return EntryKind::other;
  struct stat status {};
  bool is_link = entry.type == DT_LNK;
  if (entry.type == DT_UNKNOWN) {
    if (::lstat(path.c_str(), &status) != 0) return EntryKind::other;
    is_link = S_ISLNK(status.st_mode);
    if (!is_link) return S_ISDIR(status.st_mode) ? EntryKind::folder : EntryKind::other;
  }
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return EntryKind::other;
  return is_link ? EntryKind::link_to_folder : EntryKind::folder;
}

}  // namespace rackward
