// Entry kinds through lstat(2) and stat(2), which both macOS and Linux provide.
#include "scanner/entry_kind.hpp"

#include <dirent.h>
#include <sys/stat.h>

namespace rackward {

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
