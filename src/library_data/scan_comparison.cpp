// Finding the two scans and comparing them.
#include "library_data/scan_comparison.hpp"

#include <algorithm>

#include "library_data/stored_library.hpp"

namespace rackward {
namespace {

// The short form of a scan used for both sides of a comparison; pluginCount is the number of
// records in the scan's plug-in list.
nlohmann::ordered_json scan_summary_json(const ScanRecord& scan) {
  return {{"id", scan.id},
          {"scannedAt", scan.scanned_at},
          {"machineName", scan.machine_name},
          {"platform", scan.platform},
          {"pluginCount", scan.plugins.size()}};
}

}  // namespace

Outcome<ScanComparison> compare_stored_scans(LocalDataStore& store, const ThisComputer& computer,
                                             const std::vector<std::string>& ids, const NameCollator& collator) {
  using Result = Outcome<ScanComparison>;
  // The whole stored history is read first, and a failure to read it ends the comparison with the
  // reader's own sentence.
  const auto history = read_stored_history(store);
  if (!history.ok()) return Result::failure(history.error());
  const auto& scans = history.value().scans;
  const ScanRecord* older = nullptr;
  const ScanRecord* newer = nullptr;
  // With no ids the pair comes from the newest two scans of this computer; the pointers reach into
  // history, which lives until the copies are made at the return.
  if (ids.empty()) {
    const auto pair = newest_two_scans_of_this_computer(scans, computer);
    if (!pair) {
      return Result::failure("There are not two scans of this computer to compare; name the two scans to compare.");
    }
    older = pair->older;
    newer = pair->newer;
  } else if (ids.size() == 2) {
    // The first id gives the older side and the second the newer, as given, without checking their
    // times; the same id named twice compares a scan with itself.
    for (std::size_t index = 0; index < 2; ++index) {
      const auto& id = ids[index];
      const auto found =
          std::find_if(scans.begin(), scans.end(), [&id](const ScanRecord& scan) { return scan.id == id; });
      if (found == scans.end()) return Result::failure("No scan with the id " + id + " is stored.");
      (index == 0 ? older : newer) = &*found;
    }
  } else {
    // One id, or three or more, is refused.
    return Result::failure("Name no scan, or two scans to compare.");
  }
  return ScanComparison{*older, *newer, diff_scans(older->plugins, newer->plugins, collator)};
}

nlohmann::ordered_json scan_comparison_json(const ScanComparison& comparison) {
  nlohmann::ordered_json json = {{"older", scan_summary_json(comparison.older)},
                                 {"newer", scan_summary_json(comparison.newer)}};
  auto changes = scan_diff_json(comparison.diff);
  // The diff's keys are added after the two summaries, so a diff key named older or newer would
  // replace that summary.
  for (auto& [key, value] : changes.items()) json[key] = value;
  return json;
}

}  // namespace rackward
