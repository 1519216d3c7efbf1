// OwnedPaths: installed paths and the packages that own them, found by the path a scan records
// whether that path or the package's list goes through symbolic links. A package lists its paths
// as it unpacked them, while a scan walks the folders hosts use: a root may be a link to the folder
// a package filled (the list names the real path), or the scan may reach by its real path a folder
// that the list names through a link (/lib for /usr/lib, a linked plug-in folder that the scan
// walks once under its other name).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rackward {

class OwnedPaths {
 public:
  using PackageId = std::uint32_t;

  OwnedPaths() = default;
  OwnedPaths(const OwnedPaths&) = delete;
  OwnedPaths& operator=(const OwnedPaths&) = delete;

  // Records that the package owns this absolute path. Nothing is resolved here: a database lists
  // thousands of such paths, of which a scan asks for a few.
  void add(std::string_view path, PackageId package);

  // The owners of the path as written; else of its resolved form; else of a listed path of the
  // same file name that resolves to the same place. Several packages may list one folder; they
  // come in the order they were added. Safe to call from several threads at once.
  [[nodiscard]] std::vector<PackageId> owners_of(const std::string& path) const;

 private:
  [[nodiscard]] std::optional<std::string> resolved_listed_path(const std::string& listed) const;

  std::unordered_map<std::string, std::vector<PackageId>> owners_;
  std::unordered_map<std::string, std::vector<std::string>> paths_by_name_;
  // The resolved form of each listed folder asked about so far (none: it cannot be resolved).
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, std::optional<std::string>> resolved_folders_;
};

// The path with every symbolic link resolved, none when some part of it does not exist.
std::optional<std::string> resolved_path(const std::string& path);

}  // namespace rackward
