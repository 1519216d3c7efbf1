// A folder's identity and entries, read through one handle that is closed before the walk goes
// deeper, so that a very deep tree cannot run out of open files. Each platform lists folders with
// the fewest system calls it allows: a scan lists thousands of them.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// The identity of a folder on disk (device and inode), which tells a folder reached again through
// a symbolic link from a new one.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FolderIdentity&) const = default;
};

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

}  // namespace rackward
