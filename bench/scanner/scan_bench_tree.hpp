// The benchmark's plug-in tree: 3,000 plug-ins of this platform's formats in vendor sub-folders,
// each bundle with the files a real one carries (Info.plist half XML and half binary, module
// information, executable, resources; an LV2 bundle its manifest, data file and binary), and the
// raw reading it is compared with.
#pragma once

#include <cstddef>
#include <filesystem>

namespace rackward::bench {

inline constexpr int bench_plugin_count = 3000;

struct TreeSize {
  std::size_t folders = 0;
  std::size_t files = 0;
  std::size_t metadata_bytes = 0;  // what the raw reading read
};

void generate_plugin_tree(const std::filesystem::path& root);

// Lists every folder below root once and reads every Info.plist, moduleinfo.json and LV2 Turtle
// file whole.
TreeSize read_tree_raw(const std::filesystem::path& root);

// Drops the page cache of every file below root, so that the next run reads them from the disk.
void drop_tree_from_page_cache(const std::filesystem::path& root);

}  // namespace rackward::bench
