// Two stored scans compared, for the command line's `diff` and the window's "Compare with...": the
// scans named by their ids, or the newest two of this computer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "library_model/scan_diff.hpp"
#include "library_model/this_computer.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

struct ScanComparison {
  ScanRecord older;
  ScanRecord newer;
  ScanDiff diff;
};

// ids: none (the newest two scans of this computer) or two, the older first. Fails with a sentence
// when a scan is not stored or this computer has fewer than two.
Outcome<ScanComparison> compare_stored_scans(LocalDataStore& store, const ThisComputer& computer,
                                             const std::vector<std::string>& ids, const NameCollator& collator);

// {"older": {"id", "scannedAt", "machineName", "platform", "pluginCount"}, "newer": {...}, "counts",
//  "vendors"} as scan_diff_json gives the last two.
nlohmann::ordered_json scan_comparison_json(const ScanComparison& comparison);

}  // namespace rackward
