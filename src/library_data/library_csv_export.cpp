// Building and writing the CSV.
#include "library_data/library_csv_export.hpp"

#include <set>

#include "actions/existing_paths.hpp"
#include "common/atomic_file.hpp"
#include "library_data/stored_library.hpp"
#include "library_model/library_csv.hpp"

namespace rackward {
namespace {

struct ActiveCsv {
  std::string text;
  std::size_t rows = 0;
};

Outcome<ActiveCsv> active_csv(LocalDataStore& store, const ThisComputer& computer) {
  using Result = Outcome<ActiveCsv>;
  auto history = read_stored_history(store);
  if (!history.ok()) return Result::failure(history.error());
  const auto active = history.value().active_index();
  if (!active) return Result::failure("Could not export the library as CSV: there is no scan to export.");
  const auto& scan = history.value().scans[*active];

  // Only what could name a file here is asked about, as the window asks.
  std::vector<std::string> paths;
  for (const auto& plugin : scan.plugins) {
    for (const auto& path : plugin.paths) {
      if (path.starts_with('/') && paths.size() < most_paths_per_existence_check) paths.push_back(path);
    }
  }
  const auto existing = find_existing_paths(paths);
  std::set<std::string, std::less<>> present;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (existing[index]) present.insert(paths[index]);
  }
  const InstalledTest installed(history.value().scans, computer, std::move(present));
  return ActiveCsv{library_csv_text(nlohmann::json(history.value().records[*active]), installed), scan.plugins.size()};
}

}  // namespace

Outcome<std::string> active_library_csv(LocalDataStore& store, const ThisComputer& computer) {
  auto csv = active_csv(store, computer);
  if (!csv.ok()) return Outcome<std::string>::failure(csv.error());
  return std::move(csv).value().text;
}

Outcome<std::size_t> export_library_csv(LocalDataStore& store, const ThisComputer& computer,
                                        const std::filesystem::path& path) {
  auto csv = active_csv(store, computer);
  if (!csv.ok()) return Outcome<std::size_t>::failure(csv.error());
  if (auto written = write_file_atomically(path, csv.value().text); !written.ok()) {
    return Outcome<std::size_t>::failure("Could not export the library as CSV: " + written.error());
  }
  return csv.value().rows;
}

}  // namespace rackward
