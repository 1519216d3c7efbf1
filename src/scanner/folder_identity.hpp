// The identity of a folder on disk (device and inode), which tells a folder reached again through
// a symbolic link from a new one.
#pragma once

#include <compare>
#include <cstdint>

namespace rackward {

struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FolderIdentity&) const = default;
};

}  // namespace rackward
