// A folder's identity and entries, read through one handle that is closed before the walk goes
// deeper, so that a very deep tree cannot run out of open files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/folder_identity.hpp"

namespace rackward {

struct FolderEntry {
  std::size_t name_offset;  // in the listing's names
  std::size_t name_length;
  unsigned char type;  // the listing's file type (DT_*), DT_UNKNOWN when it gave none
};

// The names lie one after the other in one text, so that a listing costs a few allocations
// whatever the number of its entries.
struct FolderListing {
  FolderIdentity identity;
  std::string names;
  std::vector<FolderEntry> entries;  // in listing order, without "." and ".."

  [[nodiscard]] std::string_view name_of(const FolderEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_length);
  }
};

// None when the folder cannot be opened; an entry that cannot be read ends the listing early.
std::optional<FolderListing> list_folder(const std::string& folder);

enum class EntryKind { other, folder, link_to_folder };

// Symbolic links are followed; the listing's type spares a query for everything but links.
EntryKind entry_kind(const FolderEntry& entry, const std::string& path);

}  // namespace rackward
