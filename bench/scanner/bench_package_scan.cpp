// Times what the package database adds to a scan on Linux: the same in-process scan of a generated
// tree of LV2 bundles, shared-object VSTs and VST3 bundles, once without a package database and
// once with a generated dpkg database of 2,000 installed packages (status file, file lists of
// realistic length, copyright files), some of which own the tree's plug-ins. Warm (median of 9)
// and cold (median of 3, the database's files dropped from the page cache before each run), then
// the reading of this computer's own dpkg database. Prints the figures; asserts nothing.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "packages/dpkg_database.hpp"
#include "packages/system_package_database.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "scanner/scan_bench_tree.hpp"
#include "scanner/scan_plugins.hpp"
#include "support/timed_process.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace {

namespace fs = std::filesystem;
using rackward::bench::median;

// The status file gets one stanza per installed package, and each package gets a file list; only
// the first plugin_packages of them also own plug-ins of the tree.
constexpr int installed_packages = 2000;
constexpr int plugin_packages = 40;  // each owns some of the tree's plug-ins
// The LV2 loop records two paths per bundle, so the tree yields 300 * 2 + 200 + 100 = 900 plug-in
// paths to share among the owning packages.
constexpr int lv2_bundles = 300;
constexpr int shared_object_vsts = 200;
constexpr int vst3_bundles = 100;
// About the mean of a desktop's file lists: 150 paths, one in seventy a shared object.
constexpr int paths_per_package = 150;
// Warm runs keep every file cached; cold runs drop only the database's files first.
constexpr int warm_runs = 9;
constexpr int cold_runs = 3;
// Printed beside the added time for comparison; nothing checks a run against it.
constexpr double goal_milliseconds = 60;

// The constructor clears anything left at the path by an earlier run, and the destructor removes
// the folder without throwing. Copying is deleted so that only one object removes the folder.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(fs::path root) : root_(std::move(root)) { fs::remove_all(root_); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// Creates the parent folders first, so callers may name any depth below the root; a failed write
// throws rather than leaving a short database.
void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream << text;
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

// Example: index 3 gives "plugins-3" and index 40 gives "package-40", so owning packages sort
// first in the status file.
std::string package_name(int index) {
  return index < plugin_packages ? "plugins-" + std::to_string(index) : "package-" + std::to_string(index);
}

// The plug-ins of the tree, each a path below it; plug-in i belongs to package i % plugin_packages.
std::vector<std::string> generate_tree(const fs::path& tree) {
  std::vector<std::string> paths;
  // Each bundle's manifest names plugin.so and plugin.ttl. Both the bundle folder and its manifest
  // are recorded, so a package may own either form of the path.
  for (int index = 0; index < lv2_bundles; ++index) {
    const auto bundle = "lv2/bundle-" + std::to_string(index) + ".lv2";
    write_file(
        tree / bundle / "manifest.ttl",
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "<urn:bench:" +
            std::to_string(index) + "> a lv2:Plugin ; lv2:binary <plugin.so> ; rdfs:seeAlso <plugin.ttl> .\n");
    write_file(
        tree / bundle / "plugin.ttl",
        "@prefix doap: <http://usefulinc.com/ns/doap#> .\n@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:bench:" +
            std::to_string(index) + "> doap:name \"Bench Plugin " + std::to_string(index) +
            "\" ; doap:maintainer [ foaf:name \"Bench Maker\" ] ; lv2:minorVersion 1 ; lv2:microVersion 2 ;\n"
            "  lv2:port [ a lv2:InputPort , lv2:AudioPort ; lv2:index 0 ; lv2:symbol \"in\" ; lv2:name \"In\" ] .\n");
    write_file(tree / bundle / "plugin.so", "module");
    paths.push_back(bundle);
    paths.push_back(bundle + "/manifest.ttl");
  }
  // A bare shared object is the whole plug-in, so only the file is recorded.
  for (int index = 0; index < shared_object_vsts; ++index) {
    const auto file = "vst/plugin-" + std::to_string(index) + ".so";
    write_file(tree / file, "module");
    paths.push_back(file);
  }
  // The VST3 bundle holds just its Linux binary, and only the bundle folder is recorded.
  for (int index = 0; index < vst3_bundles; ++index) {
    const auto bundle = "vst3/Plugin " + std::to_string(index) + ".vst3";
    write_file(tree / bundle / "Contents" / "x86_64-linux" / "plugin.so", "module");
    paths.push_back(bundle);
  }
  return paths;
}

void generate_database(const fs::path& database, const fs::path& tree, const std::vector<std::string>& plugin_paths) {
  std::string status;
  // Stanzas are joined by a blank line, the separator between entries in a dpkg status file.
  for (int index = 0; index < installed_packages; ++index) {
    const auto name = package_name(index);
    status += "Package: " + name +
              "\nStatus: install ok installed\nPriority: optional\nSection: libs\nInstalled-Size: 1024\n"
              "Maintainer: Debian Maintainers <debian@example.org>\nArchitecture: amd64\nMulti-Arch: same\n"
              "Version: 1:" +
              std::to_string(index % 9) +
              ".2.3+dfsg-4\nDepends: libc6 (>= 2.34), libstdc++6 (>= 12)\n"
              "Homepage: https://" +
              name +
              ".example.org/\nDescription: a package of the benchmark\n"
              " Its long description runs over a few lines, as the descriptions of real\n packages do.\n .\n"
              " A second paragraph of the description.\n\n";
    // Six folder entries open each list, as real lists start with the folders they create.
    std::string list = "/.\n/usr\n/usr/lib\n/usr/lib/x86_64-linux-gnu\n/usr/share\n/usr/share/doc\n";
    for (int path = 0; path < paths_per_package; ++path) {
      // Of paths 0 to 149, only 0, 70 and 140 become shared objects. The other multiples of three
      // become data files, and the rest become documentation files, so path 3 gives a .dat and
      // path 1 a .txt.gz.
      if (path % 70 == 0) {
        list += "/usr/lib/x86_64-linux-gnu/" + name + "/lib" + std::to_string(path) + ".so\n";
      } else if (path % 3 == 0) {
        list += "/usr/share/" + name + "/data/file-" + std::to_string(path) + ".dat\n";
      } else {
        list += "/usr/share/doc/" + name + "/examples/example-" + std::to_string(path) + ".txt.gz\n";
      }
    }
    // Package i takes plug-in paths i, i + 40, i + 80 and so on below 900. Packages 0 to 19
    // therefore list 23 plug-in paths each and packages 20 to 39 list 22.
    if (index < plugin_packages) {
      for (std::size_t path = static_cast<std::size_t>(index); path < plugin_paths.size(); path += plugin_packages) {
        list += (tree / plugin_paths[path]).string() + "\n";
      }
      write_file(database / "doc" / name / "copyright",
                 "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                 "Upstream-Name: Bench\nUpstream-Contact: Bench Maker <bench@example.org>\n\nFiles: *\n"
                 "Copyright: 2024 Bench Maker\nLicense: GPL-2+\n");
    }
    // Every package gets a list, so the reader walks all 2,000 lists whether or not they own
    // plug-ins.
    write_file(database / "dpkg" / "info" / (name + ":amd64.list"), list);
  }
  // The status file is written once, after every stanza has been built in memory.
  write_file(database / "dpkg" / "status", status);
}

// Wall and processor time (of every thread of this process) of one run, in milliseconds.
struct Timing {
  // Both fields are in milliseconds.
  double wall = 0;
  double processor = 0;
};

// CLOCK_PROCESS_CPUTIME_ID sums the time of every thread, so a scan that spreads over threads is
// counted in full.
double processor_milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The work runs exactly once between the two readings of each clock.
Timing time_of(const std::function<void()>& work) {
  const auto processor_start = processor_milliseconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          processor_milliseconds() - processor_start};
}

// Keeps wall and processor times in run order, one entry of each per added Timing.
struct Series {
  std::vector<double> wall;
  std::vector<double> processor;
  void add(Timing timing) {
    wall.push_back(timing.wall);
    processor.push_back(timing.processor);
  }
  // Needs at least one run; on an empty series the dereference has no element to read.
  [[nodiscard]] double fastest() const { return *std::min_element(wall.begin(), wall.end()); }
};

// The added line subtracts the two medians (and the two fastest runs); it is not a median of
// per-run differences.
void print_comparison(const char* label, int runs, const Series& without, const Series& with) {
  std::printf("%s (median of %d; fastest run; processor time of all threads):\n", label, runs);
  std::printf("  scan without packages: %8.1f ms  (fastest %6.1f ms, processor %6.1f ms)\n", median(without.wall),
              without.fastest(), median(without.processor));
  std::printf("  scan with packages:    %8.1f ms  (fastest %6.1f ms, processor %6.1f ms)\n", median(with.wall),
              with.fastest(), median(with.processor));
  std::printf("  added:                 %8.1f ms  (fastest %6.1f ms, processor %6.1f ms; goal at most %.0f ms)\n",
              median(with.wall) - median(without.wall), with.fastest() - without.fastest(),
              median(with.processor) - median(without.processor), goal_milliseconds);
}

}  // namespace

int main() {
  // The process id in the name keeps concurrent runs of the benchmark from sharing a folder.
  const TemporaryFolder folder(fs::temp_directory_path() / ("rackward-bench-packages-" + std::to_string(::getpid())));
  const auto tree = folder.root() / "tree";
  const auto database = folder.root() / "database";
  const auto plugin_paths = generate_tree(tree);
  // The database is built after the tree because its lists need the tree's plug-in paths.
  generate_database(database, tree, plugin_paths);
  ::sync();

  // A catalogue with no search places.
  rackward::VendorCatalogueCache catalogue([] { return rackward::CatalogueSearchPlaces{}; });
  // Takes the Linux formats and leaves the second member empty, so only the tree given in the
  // options is scanned.
  const rackward::PluginFolders folders{rackward::linux_plugin_folders({}).formats, {}};
  const rackward::ScanOptions options{{tree.string()}, {}};
  rackward::NoPackageDatabase no_packages;
  rackward::DpkgDatabase packages({database / "dpkg", database / "doc"});

  std::size_t found = 0;
  std::size_t packaged = 0;
  // Both lambdas write to the counters captured by reference, and the counts are printed once
  // after the untimed runs.
  const auto scan_without = [&] {
    found = rackward::scan_plugins(options, folders, catalogue, "", no_packages).size();
  };
  const auto scan_with = [&] {
    // Reset on each call so the count reflects only the latest scan.
    packaged = 0;
    for (const auto& plugin : rackward::scan_plugins(options, folders, catalogue, "", packages)) {
      if (!plugin.package.empty()) ++packaged;
    }
  };
  // One untimed scan of each kind fills the caches before any timing and supplies the counts
  // printed next.
  scan_without();
  scan_with();
  std::printf("tree: %zu plug-ins found, %zu owned by a package; database: %d installed packages\n", found, packaged,
              installed_packages);

  Series without;
  Series with;
  // Alternating the two scans lets a change in the machine's load fall on both series alike.
  for (int run = 0; run < warm_runs; ++run) {
    without.add(time_of(scan_without));
    with.add(time_of(scan_with));
  }
  print_comparison("warm", warm_runs, without, with);

  Series cold_without;
  Series cold_with;
  // Only the database is dropped, and only before the scan with packages, so the tree stays warm.
  // The cold difference then measures reading the database from disk.
  for (int run = 0; run < cold_runs; ++run) {
    cold_without.add(time_of(scan_without));
    rackward::bench::drop_tree_from_page_cache(database);
    cold_with.add(time_of(scan_with));
  }
  print_comparison("database cold", cold_runs, cold_without, cold_with);

  // These path endings are handed to read_owners in both reading timings.
  const std::vector<std::string> endings{".vst3", ".so",        ".vst", ".component",
                                         ".clap", ".aaxplugin", ".lv2", "/manifest.ttl"};
  Series generated;
  Series system;
  for (int run = 0; run < warm_runs; ++run) {
    generated.add(time_of([&] { packages.read_owners(endings); }));
    // The system database is obtained inside the timed work, so each run also times its creation.
    system.add(time_of([&] { rackward::system_package_database()->read_owners(endings); }));
  }
  std::printf("reading the database alone, warm (median of %d; fastest run):\n", warm_runs);
  std::printf("  the generated one:     %8.1f ms  (fastest %6.1f ms)\n", median(generated.wall), generated.fastest());
  std::printf("  this computer's:       %8.1f ms  (fastest %6.1f ms)\n", median(system.wall), system.fastest());
  return 0;
}
