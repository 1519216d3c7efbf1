// Owned paths. A listed path is resolved only when a scan's path matches none as written and its
// file name is among the listed ones, and each listed folder is resolved once.
#include "packages/owned_paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rackward {
namespace {

std::string_view name_of(std::string_view path) {
  return path.substr(path.rfind('/') + 1);
}

std::string_view folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> resolved_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

void OwnedPaths::add(std::string_view path, PackageId package) {
  if (!path.starts_with('/') || path.size() < 2 || path.ends_with('/')) return;
  auto [entry, added] = owners_.try_emplace(std::string(path));
  auto& owners = entry->second;
  if (std::find(owners.begin(), owners.end(), package) == owners.end()) owners.push_back(package);
  if (added) paths_by_name_[std::string(name_of(path))].emplace_back(path);
}

std::optional<std::string> OwnedPaths::resolved_listed_path(const std::string& listed) const {
  const std::string folder(folder_of(listed));
  std::optional<std::string> resolved;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = resolved_folders_.find(folder); found != resolved_folders_.end()) {
      resolved = found->second;
      if (!resolved) return std::nullopt;
    }
  }
  if (!resolved) {
    resolved = resolved_path(folder);
    const std::lock_guard lock(mutex_);
    resolved_folders_.emplace(folder, resolved);
    if (!resolved) return std::nullopt;
  }
  if (*resolved != "/") *resolved += '/';
  *resolved += name_of(listed);
  return resolved;
}

std::vector<OwnedPaths::PackageId> OwnedPaths::owners_of(const std::string& path) const {
  if (const auto found = owners_.find(path); found != owners_.end()) return found->second;
  // A path whose file name no package lists can only be owned under another name, through a link
  // that is its last component: most plug-ins that no package owns cost one look, not a resolution.
  if (!paths_by_name_.contains(std::string(name_of(path)))) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {};
  }
  const auto resolved = resolved_path(path);
  if (!resolved) return {};
  if (*resolved != path) {
    if (const auto found = owners_.find(*resolved); found != owners_.end()) return found->second;
  }
  for (const auto name : {name_of(path), name_of(*resolved)}) {
    const auto same_name = paths_by_name_.find(std::string(name));
    if (same_name == paths_by_name_.end()) continue;
    for (const auto& listed : same_name->second) {
      if (resolved_listed_path(listed) == resolved) return owners_.at(listed);
    }
  }
  return {};
}

}  // namespace rackward
