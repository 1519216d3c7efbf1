// Which scans are this computer's, and whether a plug-in of a saved scan counts as installed here,
// by the window's rules: a scan with a machine id is this computer's when the id is this
// computer's; older scans count when their machine name and platform both are this computer's. A
// plug-in is installed when one of its paths exists here now, or the newest scan of this computer
// holds the same plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library_model/library_names.hpp"
#include "library_model/library_records.hpp"

namespace rackward {

struct ThisComputer {
  std::string machine_id;  // empty while it is not known, or where it cannot be kept
  std::string name;        // machine-name normalised
  std::string platform;    // platform normalised
};

bool is_scan_of_this_computer(const ScanRecord& scan, const ThisComputer& computer);

// An ISO 8601 time (a date, or a date and a time with an optional offset) as milliseconds since the
// epoch; nothing when the text is no such time.
std::optional<std::int64_t> iso_time_milliseconds(std::string_view text);

// The scan's time for ordering: its scannedAt, else its updatedAt; the epoch when unreadable.
std::int64_t scan_instant(const ScanRecord& scan);

// The newest scan of this computer in the history; the earlier entry wins a tie. Nothing when none is.
const ScanRecord* latest_local_scan(const std::vector<ScanRecord>& history, const ThisComputer& computer);

// The newest two scans of this computer: {older, newer}; nothing when this computer has fewer.
struct ScanPair {
  const ScanRecord* older;
  const ScanRecord* newer;
};
std::optional<ScanPair> newest_two_scans_of_this_computer(const std::vector<ScanRecord>& history,
                                                          const ThisComputer& computer);

// The installed test for the plug-ins of any scan against one history, worked out once.
class InstalledTest {
 public:
  // existing_paths: the paths known to exist on this computer now.
  InstalledTest(const std::vector<ScanRecord>& history, const ThisComputer& computer,
                std::set<std::string, std::less<>> existing_paths);
  [[nodiscard]] bool installed(const LibraryPlugin& plugin) const;

 private:
  std::set<std::string, std::less<>> existing_paths_;
  std::vector<LibraryPlugin> no_plugins_;
  SamePluginIndex in_local_scan_;
};

}  // namespace rackward
