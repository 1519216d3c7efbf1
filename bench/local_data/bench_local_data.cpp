// Times the local data commands on a history of 50 scans of 3,000 plug-ins each, as the window
// calls them: the page's message parsed and dispatched, the answer's JSON text made. Prints the
// figures (medians); asserts nothing.
//   adding a scan: the new scan stored at the head, the oldest removed, the new one made active
//   reading the active scan: first on a freshly opened database (as at start), then again
//   reading the rest of the history: every scan but the active one
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "local_data/local_data_store.hpp"
#include "main/dispatcher.hpp"
#include "support/timed_process.hpp"
#include "support/unused_services.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace {

namespace fs = std::filesystem;
using rackward::bench::median;

constexpr int history_size = 50;
constexpr std::size_t plugins_per_scan = 3000;
constexpr int runs = 15;

// A window's commands on the database in one folder.
class Window {
 public:
  explicit Window(const fs::path& folder) : store_(folder, rackward::LocalDataAccess::read_write) {}

  // The page's message as the bridge receives it, parsed and dispatched; the answer's text.
  std::string call(const std::string& command, const std::string& arguments_text) {
    rackward::CommandContext context{file_actions_, catalogue_, services_, progress_, note_keys_, store_};
    const auto arguments = nlohmann::json::parse(arguments_text);
    auto result = rackward::dispatch(context, command, &arguments);
    if (result.status != rackward::DispatchResult::Status::resolved) {
      std::fprintf(stderr, "%s failed: %s\n", command.c_str(), result.message.c_str());
      std::exit(1);
    }
    return std::move(result).value_json();
  }

 private:
  rackward::bench::UnusedFileActions file_actions_;
  rackward::VendorCatalogueCache catalogue_;
  rackward::ServiceSettings services_;
  std::ostringstream progress_;
  rackward::bench::UnusedNoteKeys note_keys_;
  rackward::LocalDataStore store_;
};

// A scan record in the model's form, about 1.3 MB for 3,000 plug-ins.
std::string scan_record(const std::string& id) {
  nlohmann::ordered_json plugins = nlohmann::ordered_json::array();
  for (std::size_t index = 0; index < plugins_per_scan; ++index) {
    const auto name = "Plugin " + std::to_string(index);
    const auto vendor = "Vendor " + std::to_string(index % 400);
    plugins.push_back({{"name", name},
                       {"vendor", vendor},
                       {"manualVendor", ""},
                       {"originalVendor", vendor},
                       {"vendorDomain", "vendor.example"},
                       {"reinstallUrl", "https://vendor.example/download"},
                       {"vendorConfidence", 0.92},
                       {"vendorSources", {"bundle identifier", "copyright"}},
                       {"rawVendor", vendor + " Inc."},
                       {"machineName", "Studio"},
                       {"platform", "Linux"},
                       {"lastScannedAt", id},
                       {"versions", {"1.2.3"}},
                       {"formats", {"VST3", "CLAP"}},
                       {"paths", {"/usr/lib/vst3/" + name + ".vst3", "/usr/lib/clap/" + name + ".clap"}}});
  }
  return nlohmann::ordered_json{{"id", id},        {"machineName", "Studio"}, {"platform", "Linux"}, {"scannedAt", id},
                                {"updatedAt", id}, {"deletedAt", nullptr},    {"plugins", plugins}}
      .dump();
}

std::string scan_id(int index) {
  char id[32];
  std::snprintf(id, sizeof id, "2025-%02d-%02dT00:00:00.000Z", index / 28 % 12 + 1, index % 28 + 1);
  return std::string(id) + "-" + std::to_string(index);
}

std::string add_scan_message(const std::string& record, const std::string& id, const std::string& oldest) {
  return nlohmann::json{{"put", {record}}, {"remove", {oldest}}, {"activeScanId", id}}.dump();
}

// The processor time this process has used, which a busy machine does not stretch.
double processor_milliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto total = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return total(usage.ru_utime) + total(usage.ru_stime);
}

// The wall time and the processor time of one piece of work.
struct Timing {
  std::vector<double> wall;
  std::vector<double> processor;
  template <typename Work>
  void measure(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const auto start_processor = processor_milliseconds();
    work();
    processor.push_back(processor_milliseconds() - start_processor);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
};

}  // namespace

int main() {
  const auto folder = fs::temp_directory_path() / ("rackward-bench-local-data-" + std::to_string(::getpid()));
  fs::remove_all(folder);

  std::vector<std::string> ids;
  {
    Window window(folder);
    for (int index = 0; index < history_size; ++index) {
      ids.push_back(scan_id(index));
      window.call("change_scan_history",
                  nlohmann::json{{"put", {scan_record(ids.back())}}, {"remove", nlohmann::json::array()}}.dump());
    }
  }

  // Adding scans one after another, each time dropping the oldest, as the 50-scan rule does.
  Timing adding;
  std::size_t message_bytes = 0;
  {
    Window window(folder);
    for (int run = 0; run < runs; ++run) {
      ids.push_back(scan_id(history_size + run));
      const auto message = add_scan_message(scan_record(ids.back()), ids.back(), ids[static_cast<std::size_t>(run)]);
      message_bytes = message.size();
      adding.measure([&] { window.call("change_scan_history", message); });
    }
  }

  Timing first_active;
  Timing active;
  Timing rest;
  std::size_t active_bytes = 0;
  std::size_t rest_bytes = 0;
  for (int run = 0; run < runs; ++run) {
    Window window(folder);
    first_active.measure([&] { active_bytes = window.call("read_active_scan", "{}").size(); });
    active.measure([&] { window.call("read_active_scan", "{}"); });
    const auto except = nlohmann::json{{"exceptScanId", ids.back()}}.dump();
    rest.measure([&] { rest_bytes = window.call("read_scan_history", except).size(); });
  }

  std::uintmax_t file_bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) file_bytes += entry.file_size();
  fs::remove_all(folder);

  std::printf("local data: a history of %d scans of %zu plug-ins (files %.1f MB), median of %d\n", history_size,
              plugins_per_scan, static_cast<double>(file_bytes) / 1e6, runs);
  const auto print = [](const char* label, const Timing& timing, const std::string& size) {
    std::printf("  %-40s %8.1f ms  (processor %7.1f ms)  %s\n", label, median(timing.wall), median(timing.processor),
                size.c_str());
  };
  const auto megabytes = [](std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
    return std::string(text);
  };
  print("adding a scan:", adding, megabytes(message_bytes) + " message");
  print("reading the active scan, at start:", first_active, megabytes(active_bytes));
  print("reading the active scan again:", active, "");
  print("reading the rest of the history:", rest, megabytes(rest_bytes));
  return 0;
}
