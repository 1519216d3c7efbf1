// Times a whole `rackward invoke scan_plugins` process over a generated tree of 3,000 plug-ins
// of this platform's formats given as one extra folder, against one process that lists the same tree and reads every
// metadata file once (this program, started with --read-tree). Both are timed warm (median of 5)
// and cold (median of 3, the tree's files dropped from the page cache before each run). Prints
// the figures; asserts nothing.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scanner/scan_bench_tree.hpp"
#include "support/timed_process.hpp"

namespace {

namespace fs = std::filesystem;
using rackward::bench::median;
using rackward::bench::run_timed;
using rackward::bench::TimedRun;

constexpr int warm_runs = 5;
constexpr int cold_runs = 3;
constexpr double warm_goal = 1.3;
constexpr double cold_goal = 1.15;

// Removes the generated tree however the benchmark ends.
class TemporaryTree {
 public:
  explicit TemporaryTree(fs::path root) : root_(std::move(root)) { fs::remove_all(root_); }
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;
  ~TemporaryTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

struct Series {
  std::vector<double> wall;
  std::vector<double> processor;
  void add(const TimedRun& run) {
    wall.push_back(run.wall_seconds);
    processor.push_back(run.processor_seconds);
  }
};

struct Comparison {
  Series scan;
  Series raw;
};

std::size_t plugins_in(const TimedRun& run) {
  const auto answer = nlohmann::json::parse(run.output, nullptr, false);
  return answer.is_array() ? answer.size() : 0;
}

// Runs scan and raw reading alternately, so that a change in the machine's load falls on both.
Comparison compare(int runs, const std::vector<std::string>& scan, const std::vector<std::string>& raw,
                   const fs::path& root, bool cold) {
  Comparison comparison;
  for (int run = 0; run < runs; ++run) {
    if (cold) rackward::bench::drop_tree_from_page_cache(root);
    comparison.scan.add(run_timed(scan));
    if (cold) rackward::bench::drop_tree_from_page_cache(root);
    comparison.raw.add(run_timed(raw));
  }
  return comparison;
}

void print(const char* label, const Comparison& comparison, int runs, double goal) {
  const auto scan = median(comparison.scan.wall);
  const auto raw = median(comparison.raw.wall);
  std::printf("%s (median of %d):\n", label, runs);
  std::printf("  scan:      %8.1f ms  (processor %6.1f ms)\n", scan * 1000, median(comparison.scan.processor) * 1000);
  std::printf("  raw read:  %8.1f ms  (processor %6.1f ms)\n", raw * 1000, median(comparison.raw.processor) * 1000);
  std::printf("  ratio:     %8.2f     (goal at most %.2f)\n", scan / raw, goal);
}

int read_tree_and_report(const fs::path& root) {
  const auto size = rackward::bench::read_tree_raw(root);
  std::printf("%zu %zu %zu\n", size.folders, size.files, size.metadata_bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-tree") return read_tree_and_report(argv[2]);

  const TemporaryTree tree(fs::temp_directory_path() / ("rackward-bench-scan-" + std::to_string(::getpid())));
  rackward::bench::generate_plugin_tree(tree.root());
  ::sync();  // written pages must reach the disk before they can be dropped from the cache

  const auto options = nlohmann::json{{"options", {{"includePaths", {tree.root().string()}}}}}.dump();
  const std::vector<std::string> scan{RACKWARD_EXECUTABLE, "invoke", "scan_plugins", options};
  const std::vector<std::string> raw{fs::read_symlink("/proc/self/exe").string(), "--read-tree", tree.root().string()};

  // One untimed run of each fills the caches and checks what both see.
  const auto first_scan = run_timed(scan);
  const auto first_raw = run_timed(raw);
  std::size_t folders = 0;
  std::size_t files = 0;
  std::size_t bytes = 0;
  std::sscanf(first_raw.output.c_str(), "%zu %zu %zu", &folders, &files, &bytes);
  std::printf("tree: %zu folders, %zu files, %zu bytes of metadata\n", folders, files, bytes);
  std::printf("plug-ins found: %zu (expected %d; exit status %d)\n", plugins_in(first_scan),
              rackward::bench::bench_plugin_count, first_scan.exit_status);

  print("warm", compare(warm_runs, scan, raw, tree.root(), false), warm_runs, warm_goal);
  print("cold", compare(cold_runs, scan, raw, tree.root(), true), cold_runs, cold_goal);
  return 0;
}
