// Times `find_existing_paths` on a warm cache, in the process and through the dispatcher as the
// window's bridge calls it: 3,000 paths of a generated plug-in tree (a third bundle folders, a third
// files, a third missing), from the parsed arguments to the answer's text, and the same with the
// request's JSON text parsed first. The figure for the largest list the command takes follows.
// Prints the figures; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "actions/existing_paths.hpp"
#include "local_data/local_data_store.hpp"
#include "main/dispatcher.hpp"
#include "support/timed_process.hpp"
#include "support/unused_services.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace {

namespace fs = std::filesystem;
using rackward::bench::median;

constexpr int path_count = 3000;
constexpr int runs = 21;
constexpr double goal_milliseconds = 20;

// The check touches no file action and no key; these only complete the context.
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

// Paths as scans record them: formats, then vendors, then plug-ins.
std::vector<std::string> make_paths(const fs::path& root) {
  std::vector<std::string> paths;
  for (int index = 0; index < path_count; ++index) {
    const auto vendor = root / (index % 2 == 0 ? "vst3" : "clap") / ("Vendor " + std::to_string(index % 60));
    const auto name = "Plugin " + std::to_string(index);
    switch (index % 3) {
      case 0: {
        const auto bundle = vendor / (name + ".vst3");
        fs::create_directories(bundle / "Contents" / "x86_64-linux");
        paths.push_back(bundle.string());
        break;
      }
      case 1: {
        fs::create_directories(vendor);
        const auto file = vendor / (name + ".clap");
        std::ofstream(file) << "plug-in";
        paths.push_back(file.string());
        break;
      }
      default:
        paths.push_back((vendor / (name + " (removed).vst3")).string());
    }
  }
  return paths;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double processor_milliseconds() {
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Figures {
  double median_ms;
  double slowest_ms;
  double processor_median_ms;  // tells a slow check from a busy machine
  std::size_t found;
};

// Each run hands the dispatcher the arguments, parsed from their text first when text is given.
Figures time_runs(rackward::CommandContext& context, const nlohmann::json& arguments, bool parse_text) {
  const auto text = arguments.dump();
  std::vector<double> times;
  std::vector<double> processor_times;
  std::size_t found = 0;
  for (int run = 0; run <= runs; ++run) {
    const auto processor_start = processor_milliseconds();
    const auto start = std::chrono::steady_clock::now();
    const auto result = parse_text ? rackward::dispatch_text(context, "find_existing_paths", text)
                                   : rackward::dispatch(context, "find_existing_paths", &arguments);
    const auto answer = result.value_json();
    const auto elapsed = milliseconds_since(start);
    const auto processor_elapsed = processor_milliseconds() - processor_start;
    if (run == 0) {  // fills the caches
      const auto parsed = nlohmann::json::parse(answer, nullptr, false);
      if (parsed.is_array()) {
        for (const auto& value : parsed) {
          if (value == true) ++found;
        }
      }
      continue;
    }
    times.push_back(elapsed);
    processor_times.push_back(processor_elapsed);
  }
  double slowest = 0;
  for (const auto time : times) slowest = std::max(slowest, time);
  return {median(times), slowest, median(processor_times), found};
}

void print(const char* label, std::size_t paths, const Figures& figures, bool with_goal) {
  std::printf("%s: %zu paths, %zu exist\n", label, paths, figures.found);
  std::printf("  median %8.2f ms  slowest %8.2f ms  (processor %8.2f ms)", figures.median_ms, figures.slowest_ms,
              figures.processor_median_ms);
  if (with_goal) std::printf("  (goal at most %.0f ms)", goal_milliseconds);
  std::printf("\n");
}

}  // namespace

int main() {
  const TemporaryTree tree(fs::temp_directory_path() / ("rackward-bench-paths-" + std::to_string(::getpid())));
  const auto paths = make_paths(tree.root());

  rackward::bench::UnusedFileActions file_actions;
  rackward::bench::UnusedNoteKeys note_keys;
  rackward::VendorCatalogueCache catalogue;
  std::ostringstream progress;
  rackward::LocalDataStore local_data(std::nullopt, rackward::LocalDataAccess::read_write);
  rackward::CommandContext context{file_actions, catalogue, rackward::ServiceSettings{},
                                   progress,     note_keys, local_data};

  const nlohmann::json arguments{{"paths", paths}};
  std::printf("median of %d runs on a warm cache, after one run that fills it\n", runs);
  print("from parsed arguments to the answer's text", paths.size(), time_runs(context, arguments, false), true);
  print("with the request's JSON text parsed first", paths.size(), time_runs(context, arguments, true), true);

  std::vector<std::string> most;
  most.reserve(rackward::most_paths_per_existence_check);
  while (most.size() < rackward::most_paths_per_existence_check) most.push_back(paths[most.size() % paths.size()]);
  const nlohmann::json most_arguments{{"paths", most}};
  print("the largest list taken, from parsed arguments", most.size(), time_runs(context, most_arguments, false), false);
  return 0;
}
