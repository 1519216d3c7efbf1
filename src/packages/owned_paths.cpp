// Owned paths. Only the folders of the listed paths are resolved, once each: a package database
// lists hundreds of thousands of paths, but the few kept for a scan lie in a few hundred folders.
#include "packages/owned_paths.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace rackward {

std::optional<std::string> resolved_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

void OwnedPaths::add(std::string_view path, PackageId package) {
  if (!path.starts_with('/')) return;
  const auto slash = path.rfind('/');
  const auto folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
  const auto name = path.substr(slash + 1);
  if (const auto* resolved = resolved_folder(folder); resolved != nullptr && *resolved != folder) {
    std::string other = *resolved;
    if (other != "/") other += '/';
    other += name;
    add_under(std::move(other), package);
  }
  add_under(std::string(path), package);
}

void OwnedPaths::add_under(std::string path, PackageId package) {
  auto& owners = owners_[std::move(path)];
  if (std::find(owners.begin(), owners.end(), package) == owners.end()) owners.push_back(package);
}

const std::string* OwnedPaths::resolved_folder(std::string_view folder) {
  auto found = resolved_folders_.find(std::string(folder));
  if (found == resolved_folders_.end()) {
    const std::string key(folder);
    found = resolved_folders_.emplace(key, resolved_path(key)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::vector<OwnedPaths::PackageId> OwnedPaths::owners_of(const std::string& path) const {
  if (const auto found = owners_.find(path); found != owners_.end()) return found->second;
  const auto resolved = resolved_path(path);
  if (!resolved || *resolved == path) return {};
  if (const auto found = owners_.find(*resolved); found != owners_.end()) return found->second;
  return {};
}

}  // namespace rackward
