// The scan command's body. Roots that name the same folder share one walk of it; the findings are
// handed out root by root afterwards, so the records come in root order as if each root had been
// walked on its own. The plug-ins are read on a few threads while the walks go on.
#include "scanner/scan_plugins.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "scanner/folder_walk.hpp"
#include "scanner/plugin_reading_queue.hpp"
#include "scanner/scan_roots.hpp"
#include "vendors/scan_vendor_catalogue.hpp"

namespace rackward {
namespace {

// One walk: a folder and the formats looked for in it.
struct SharedWalk {
  std::string folder;
  std::vector<const PluginFormat*> formats;
};

// Where a root's findings come from: a walk and a format of it.
struct RootSource {
  std::size_t walk = 0;
  std::size_t format = 0;
};

struct WalkPlan {
  std::vector<SharedWalk> walks;
  std::vector<RootSource> sources;  // one per root, in root order
};

// Formats are told apart by everything the walk uses, not by name alone: a list may hold two
// formats of one name with different endings.
bool is_same_format(const PluginFormat& left, const PluginFormat& right) {
  return left.name == right.name && left.extension == right.extension &&
         left.folders_not_entered == right.folders_not_entered && left.contents == right.contents;
}

WalkPlan plan_walks(const std::vector<ScanRoot>& roots) {
  WalkPlan plan;
  std::unordered_map<std::string, std::vector<std::size_t>> walks_of_folder;
  for (const auto& root : roots) {
    auto& walks = walks_of_folder[root.folder];
    RootSource source{plan.walks.size(), 0};
    bool placed = false;
    for (const auto index : walks) {
      auto& formats = plan.walks[index].formats;
      for (std::size_t format = 0; format < formats.size() && !placed; ++format) {
        if (is_same_format(*formats[format], root.format)) {
          source = {index, format};
          placed = true;
        }
      }
      if (!placed && formats.size() < most_formats_per_walk) {
        source = {index, formats.size()};
        formats.push_back(&root.format);
        placed = true;
      }
      if (placed) break;
    }
    if (!placed) {
      walks.push_back(plan.walks.size());
      plan.walks.push_back({root.folder, {&root.format}});
    }
    plan.sources.push_back(source);
  }
  return plan;
}

}  // namespace

std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page) {
  return scan_plugins(options, plugin_folders, catalogue, search_page, default_plugin_readers());
}

std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page, std::size_t readers) {
  NoPackageDatabase no_packages;
  return scan_plugins(options, plugin_folders, catalogue, search_page, no_packages, readers);
}

std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page,
                                 PackageDatabase& packages, std::size_t readers, const ScanProgressListener& progress) {
  ScanVendorCatalogue scan_catalogue(catalogue);
  ScanPackages scan_packages(packages, plugin_folders.formats);
  const auto plan = resolve_scan_roots(options, plugin_folders);
  const auto walks = plan_walks(plan.roots);
  PluginReadingQueue reading(scan_catalogue, std::string(search_page), plugin_folders.home_folder, readers,
                             &scan_packages);

  // found[walk][format]: the slots of the plug-ins that walk found for that format.
  std::vector<std::vector<std::vector<std::size_t>>> found(walks.walks.size());
  std::size_t plugins_found = 0;
  for (std::size_t index = 0; index < walks.walks.size(); ++index) {
    const auto& shared = walks.walks[index];
    if (progress) progress({index, walks.walks.size(), shared.folder, plugins_found});
    std::vector<FormatFindings> formats;
    formats.reserve(shared.formats.size());
    for (const auto* format : shared.formats) formats.push_back({*format});
    FolderWalk walk{formats, reading, plan.excludes};
    const FormatSet every_format =
        formats.size() == most_formats_per_walk ? ~FormatSet{0} : (FormatSet{1} << formats.size()) - 1;
    scan_plugin_directory(shared.folder, walk, every_format);
    for (auto& findings : formats) {
      plugins_found += findings.found.size();
      found[index].push_back(std::move(findings.found));
    }
  }
  if (progress) progress({walks.walks.size(), walks.walks.size(), {}, plugins_found});
  auto records = reading.finish();

  // A record moves out at its last use; a root that repeats another gets a copy.
  std::vector<std::vector<std::size_t>> uses_left(walks.walks.size());
  for (std::size_t index = 0; index < walks.walks.size(); ++index) {
    uses_left[index].assign(walks.walks[index].formats.size(), 0);
  }
  for (const auto& source : walks.sources) ++uses_left[source.walk][source.format];
  // A plug-in of one format reached again at another path (through a symbolic link, or a hard
  // link) keeps only the record of the path found first; the same path found under two roots
  // stays twice, once per root.
  std::map<std::pair<FolderIdentity, std::string>, std::size_t> first_of_file;
  std::vector<Plugin> results;
  results.reserve(records.size());
  for (const auto& source : walks.sources) {
    const bool last_use = --uses_left[source.walk][source.format] == 0;
    for (const auto slot : found[source.walk][source.format]) {
      auto& [record, identity] = records[slot];
      if (!record) continue;
      if (identity) {
        const auto [first, inserted] = first_of_file.try_emplace({*identity, record->format}, results.size());
        if (!inserted && results[first->second].path != record->path) continue;
      }
      if (last_use) {
        results.push_back(std::move(*record));
      } else {
        results.push_back(*record);
      }
    }
  }
  return results;
}

}  // namespace rackward
