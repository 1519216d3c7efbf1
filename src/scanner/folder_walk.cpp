// The folder walk. Symbolic links are followed like real folders; a folder already on the chain
// from the root is not entered again, nor is one that a link has already led to in this walk.
#include "scanner/folder_walk.hpp"

#include <algorithm>
#include <system_error>

#include "common/unicode_text.hpp"
#include "scanner/scan_paths.hpp"

namespace rackward {
namespace {

// A folder's entries, read whole so that its handle is closed before the walk goes deeper: a
// very deep tree must not run out of open files.
std::vector<std::filesystem::directory_entry> list_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  std::filesystem::directory_iterator iterator(folder, error);
  if (error) return entries;
  for (const std::filesystem::directory_iterator end; iterator != end; iterator.increment(error)) {
    entries.push_back(*iterator);
  }
  return entries;
}

}  // namespace

bool is_bundle_not_entered(std::string_view path, const PluginFormat& format) {
  return std::any_of(format.folders_not_entered.begin(), format.folders_not_entered.end(),
                     [path](std::string_view ending) { return path_has_extension(path, ending); });
}

bool path_has_extension(std::string_view path, std::string_view extension) {
  // Comparing bytes is the same as comparing the lower-cased text here: the extensions are ASCII,
  // and no other character lower-cases to one of their letters.
  if (path.size() < extension.size()) return false;
  return equals_ignoring_ascii_case(path.substr(path.size() - extension.size()), extension);
}

void scan_plugin_directory(const std::filesystem::path& folder, FolderWalk& walk, FolderReach reach) {
  if (path_is_excluded(folder.native(), walk.excludes)) return;
  const auto identity = folder_identity(folder);
  if (!identity || std::find(walk.chain.begin(), walk.chain.end(), *identity) != walk.chain.end()) return;
  if (reach == FolderReach::through_link && !walk.walked_through_links.insert(*identity).second) return;
  walk.chain.push_back(*identity);
  for (const auto& entry : list_folder(folder)) {
    const auto& path = entry.path();
    if (path_is_excluded(path.native(), walk.excludes)) continue;
    if (path_has_extension(path.native(), walk.format.extension)) {
      add_plugin_from_path(path, walk.format, walk.reading);
      continue;
    }
    std::error_code error;
    if (!entry.is_directory(error) || is_bundle_not_entered(path.native(), walk.format)) continue;
    const bool is_link = entry.is_symlink(error);
    scan_plugin_directory(path, walk, is_link ? FolderReach::through_link : reach);
  }
  walk.chain.pop_back();
}

}  // namespace rackward
