// OwnedPaths: installed paths and the packages that own them, found by the path a scan records
// whether that path or the package's list goes through symbolic links. A package lists its paths
// as it unpacked them (/usr/lib/x86_64-linux-gnu/lv2/...), while a scan walks the folders hosts
// use, which may be links to them (/usr/lib/lv2), and the reverse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rackward {

class OwnedPaths {
 public:
  using PackageId = std::uint32_t;

  // Records that the package owns this absolute path. The path is also kept under its folder's
  // resolved form, when that differs.
  void add(std::string_view path, PackageId package);

  // The owners of the path as written; else of its resolved form. Several packages may list one
  // folder; they come in the order they were added.
  [[nodiscard]] std::vector<PackageId> owners_of(const std::string& path) const;

  [[nodiscard]] std::size_t size() const { return owners_.size(); }

 private:
  void add_under(std::string path, PackageId package);
  const std::string* resolved_folder(std::string_view folder);

  std::unordered_map<std::string, std::vector<PackageId>> owners_;
  // A folder's resolved form, or none when it cannot be resolved; each folder is resolved once.
  std::unordered_map<std::string, std::optional<std::string>> resolved_folders_;
};

// The path with every symbolic link resolved, none when some part of it does not exist.
std::optional<std::string> resolved_path(const std::string& path);

}  // namespace rackward
