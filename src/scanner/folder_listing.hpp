// A folder's identity and entries, read through one handle that is closed before the walk goes
// deeper, so that a very deep tree cannot run out of open files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scanner/folder_identity.hpp"

namespace rackward {

struct FolderEntry {
  std::string name;
  unsigned char type;  // the listing's file type (DT_*), DT_UNKNOWN when it gave none
};

struct FolderListing {
  FolderIdentity identity;
  std::vector<FolderEntry> entries;  // in listing order, without "." and ".."
};

// None when the folder cannot be opened; an entry that cannot be read ends the listing early.
std::optional<FolderListing> list_folder(const std::string& folder);

enum class EntryKind { other, folder, link_to_folder };

// Symbolic links are followed; the listing's type spares a query for everything but links.
EntryKind entry_kind(const FolderEntry& entry, const std::string& path);

}  // namespace rackward
