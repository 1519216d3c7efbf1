// The folder walk. Symbolic links are followed like real folders; a folder already on the chain
// from the root is not entered again, nor, for a format, one that a link has already led that
// format's walk to.
#include "scanner/folder_walk.hpp"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/folder_listing.hpp"
#include "scanner/entry_kind.hpp"
#include "scanner/scan_paths.hpp"

namespace rackward {
namespace {

char ascii_lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

FormatSet format_bit(std::size_t index) {
  return FormatSet{1} << index;
}

// Appends an entry's name to its folder's path as std::filesystem would join them: no second
// separator after a folder that ends with one (the root folder "/").
void append_entry(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

void add_plugins(const std::string& path, FolderWalk& walk, FormatSet recognised, BundleListings bundle) {
  const auto listings = std::make_shared<const BundleListings>(std::move(bundle));
  for (std::size_t index = 0; index < walk.formats.size(); ++index) {
    if ((recognised & format_bit(index)) == 0) continue;
    auto& findings = walk.formats[index];
    findings.found.push_back(walk.reading.add({path, &findings.format, listings}));
  }
}

// Walks the folder whose path the buffer holds. Entries are appended to the buffer and cut off
// again, so that the walk does not build a new text for every entry; the buffer holds the folder's
// path again on return.
void walk_folder(std::string& path, FolderWalk& walk, FormatSet looking_for, FolderReach reach) {
  if (path_is_excluded(path, walk.excludes)) return;
  const auto listing = list_folder(path);
  if (!listing || std::find(walk.chain.begin(), walk.chain.end(), listing->identity) != walk.chain.end()) return;
  if (reach == FolderReach::through_link) {
    for (std::size_t index = 0; index < walk.formats.size(); ++index) {
      if ((looking_for & format_bit(index)) == 0) continue;
      if (!walk.formats[index].walked_through_links.insert(listing->identity).second) {
        looking_for &= ~format_bit(index);
      }
    }
    if (looking_for == 0) return;
  }
  for (auto* bundle : walk.open_bundles) bundle->take(path, *listing);
  walk.chain.push_back(listing->identity);
  const auto folder_length = path.size();
  for (const auto& entry : listing->entries) {
    path.resize(folder_length);
    append_entry(path, listing->name_of(entry));
    if (path_is_excluded(path, walk.excludes)) continue;
    FormatSet recognised = 0;
    FormatSet entering = 0;
    for (std::size_t index = 0; index < walk.formats.size(); ++index) {
      if ((looking_for & format_bit(index)) == 0) continue;
      const auto& format = walk.formats[index].format;
      if (path_has_extension(path, format.extension)) {
        recognised |= format_bit(index);
      } else if (!is_bundle_not_entered(path, format)) {
        entering |= format_bit(index);
      }
    }
    const auto kind = entering == 0 ? EntryKind::other : entry_kind(entry, path);
    if (kind == EntryKind::other) {
      if (recognised == 0) continue;
      // A regular file (not a link to one) holds no metadata files to open.
      add_plugins(path, walk, recognised,
                  BundleListings{path, std::nullopt, std::nullopt, std::nullopt, entry.type == DT_REG});
      continue;
    }
    // The formats that recognised the entry do not enter it, so their records can wait until the
    // others' walk has listed the bundle's folders, which tells which metadata files are missing.
    BundleListings bundle{path, std::nullopt, std::nullopt, std::nullopt, false};
    if (recognised != 0) walk.open_bundles.push_back(&bundle);
    walk_folder(path, walk, entering, kind == EntryKind::link_to_folder ? FolderReach::through_link : reach);
    if (recognised != 0) {
      walk.open_bundles.pop_back();
      add_plugins(path, walk, recognised, std::move(bundle));
    }
  }
  path.resize(folder_length);
  walk.chain.pop_back();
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
  const auto ending = path.substr(path.size() - extension.size());
  return std::equal(ending.begin(), ending.end(), extension.begin(),
                    [](char left, char right) { return ascii_lower(left) == right; });
}

void scan_plugin_directory(const std::string& folder, FolderWalk& walk, FormatSet looking_for, FolderReach reach) {
  std::string path = folder;
  walk_folder(path, walk, looking_for, reach);
}

}  // namespace rackward
