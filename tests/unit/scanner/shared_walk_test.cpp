// One walk per folder for all the roots that name it gives the very records, in the very order,
// that a separate walk of every root gives, less the plug-ins found again at another path:
// compared on generated trees with links back up and across, broken links, exclusions, nested
// bundles of several formats and bundles inside other formats' bundles, LV2 folders with and
// without a manifest, for the Linux and the macOS formats.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/folder_walk.hpp"
#include "scanner/lv2_bundle.hpp"
#include "scanner/scan_paths.hpp"
#include "scanner/scan_plugins.hpp"
#include "scanner/scan_roots.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

// Every root walked on its own, as the walk is specified: "FORMAT path" for each plug-in found.
struct SeparateWalk {
  const PluginFormat& format;
  const std::vector<std::string>& excludes;
  std::vector<std::string>& found;
  std::vector<FolderIdentity> chain = {};
  std::set<FolderIdentity> walked_through_links = {};
};

void walk_one_root(const fs::path& folder, SeparateWalk& walk, bool through_link) {
  if (path_is_excluded(folder.native(), walk.excludes)) return;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return;
  const FolderIdentity identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  if (std::find(walk.chain.begin(), walk.chain.end(), identity) != walk.chain.end()) return;
  if (through_link && !walk.walked_through_links.insert(identity).second) return;
  walk.chain.push_back(identity);
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator iterator(folder, error), end; !error && iterator != end; iterator.increment(error)) {
    entries.push_back(*iterator);
  }
  for (const auto& entry : entries) {
    const auto& path = entry.path();
    if (path_is_excluded(path.native(), walk.excludes)) continue;
    if (path_has_extension(path.native(), walk.format.extension)) {
      // An LV2 folder is a plug-in only when its manifest is there (the generator writes a manifest
      // that lists one into some of them).
      if (!is_lv2_format(walk.format) || fs::is_regular_file(path / "manifest.ttl", error)) {
        walk.found.push_back(std::string(walk.format.name) + " " + path.string());
      }
      continue;
    }
    if (!entry.is_directory(error) || is_bundle_not_entered(path.native(), walk.format)) continue;
    walk_one_root(path, walk, through_link || entry.is_symlink(error));
  }
  walk.chain.pop_back();
}

// A plug-in of one format reached at a second path (through a link) is listed at its first path
// only; the same path found again under another root stays.
std::vector<std::string> without_files_found_again(const std::vector<std::string>& found) {
  std::map<std::pair<std::string, FolderIdentity>, std::string> first_path;
  std::vector<std::string> kept;
  for (const auto& line : found) {
    const auto format = line.substr(0, line.find(' '));
    const auto path = line.substr(format.size() + 1);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      const FolderIdentity identity{static_cast<std::uint64_t>(status.st_dev),
                                    static_cast<std::uint64_t>(status.st_ino)};
      const auto [first, inserted] = first_path.try_emplace({format, identity}, path);
      if (!inserted && first->second != path) continue;
    }
    kept.push_back(line);
  }
  return kept;
}

std::vector<std::string> walk_every_root_apart(const ScanOptions& options, const PluginFolders& folders) {
  const auto plan = resolve_scan_roots(options, folders);
  std::vector<std::string> found;
  for (const auto& root : plan.roots) {
    SeparateWalk walk{root.format, plan.excludes, found};
    walk_one_root(root.folder, walk, false);
  }
  return without_files_found_again(found);
}

// A random tree: folders and files with the endings of every format (in both cases), links to
// folders above, beside and below, links to files and links to nothing.
class TreeGenerator {
 public:
  TreeGenerator(const fs::path& root, unsigned seed) : root_(root), random_(seed) {}

  void generate() {
    fill(root_, 0);
    for (int link = 0; link < 12; ++link) {
      const auto& from = folders_[pick(folders_.size())];
      const auto& to = folders_[pick(folders_.size())];
      std::error_code ignored;
      fs::create_directory_symlink(to, from / ("link" + std::to_string(link) + ending()), ignored);
    }
    fs::create_symlink(root_ / "nowhere", folders_[pick(folders_.size())] / "broken.vst3");
  }

  [[nodiscard]] const std::vector<fs::path>& folders() const { return folders_; }
  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

 private:
  std::string ending() {
    static const std::vector<std::string> endings{"",     "",     ".vst3", ".VST3",      ".so",       ".clap",
                                                  ".lv2", ".vst", ".Vst",  ".component", ".aaxplugin"};
    return endings[pick(endings.size())];
  }

  void fill(const fs::path& folder, int depth) {
    folders_.push_back(folder);
    const auto entries = depth == 0 ? 6 : pick(depth < 4 ? 6 : 3);
    for (std::size_t index = 0; index < entries; ++index) {
      const auto name = "e" + std::to_string(count_++) + ending();
      if (depth < 4 && pick(3) != 0) {
        fs::create_directory(folder / name);
        if (name.ends_with(".lv2") && pick(2) == 0) {
          test_support::write_file(folder / name / "manifest.ttl", "<urn:p> a <http://lv2plug.in/ns/lv2core#Plugin> .");
        }
        fill(folder / name, depth + 1);
      } else {
        test_support::write_file(folder / name, "x");
        if (pick(4) == 0)
          fs::create_symlink(folder / name, folder / ("file-link" + std::to_string(count_++) + ending()));
      }
    }
  }

  fs::path root_;
  std::mt19937 random_;
  std::vector<fs::path> folders_;
  int count_ = 0;
};

std::vector<std::string> lines_of(const std::vector<Plugin>& plugins) {
  std::vector<std::string> lines;
  for (const auto& plugin : plugins) lines.push_back(plugin.format + " " + plugin.path);
  return lines;
}

TEST(SharedWalk, finds_what_separate_walks_of_every_root_find_in_the_same_order) {
  const std::vector<std::pair<const char*, std::vector<PluginFormat>>> platforms{
      {"Linux", linux_plugin_folders({}).formats}, {"macOS", macos_plugin_folders().formats}};
  VendorCatalogueCache catalogue([] { return CatalogueSearchPlaces{}; });
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (const auto& [platform, formats] : platforms) {
      const test_support::TemporaryFolder folder;
      TreeGenerator tree(folder.path(), seed);
      tree.generate();
      const auto& folders = tree.folders();
      const auto some_folder = [&] { return folders[tree.pick(folders.size())].string(); };
      // Default folders where several formats share one folder and a folder comes back later.
      PluginFolders plugin_folders{formats, {}};
      const auto shared = some_folder();
      for (const auto& format : formats) plugin_folders.default_folders.push_back({shared, format});
      plugin_folders.default_folders.push_back({some_folder(), formats.front()});
      plugin_folders.default_folders.push_back({shared, formats.back()});
      // Below the tree's root, so that the exclusions leave something to find.
      const auto folder_below_root = [&] { return folders[1 + tree.pick(folders.size() - 1)].string(); };
      auto excluded = folder_below_root();
      std::transform(excluded.begin(), excluded.end(), excluded.begin(),
                     [](char character) { return static_cast<char>(std::toupper(character)); });
      const ScanOptions options{{folder.path().string(), some_folder(), shared}, {excluded, folder_below_root() + "/"}};

      const auto expected = walk_every_root_apart(options, plugin_folders);
      const auto plugins = scan_plugins(options, plugin_folders, catalogue, "https://search.example/search");
      EXPECT_EQ(lines_of(plugins), expected) << platform << " tree of seed " << seed;
      EXPECT_FALSE(expected.empty()) << platform << " tree of seed " << seed;
    }
  }
}

}  // namespace
}  // namespace rackward
