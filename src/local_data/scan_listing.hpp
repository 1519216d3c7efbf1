// The stored scans as the command line lists them: time, computer, platform, plug-in count, and
// whether the scan is of this computer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library_model/library_records.hpp"
#include "local_data/scan_history.hpp"

namespace rackward {

// This computer as the scans name computers.
struct ComputerIdentity {
  std::string machine_id;  // empty when this computer has none
  std::string name;
  std::string platform;
};

// A scan that names a machine id is this computer's when the id is this computer's. Without one on
// either side, it is this computer's when its machine name and its platform, both normalised, are
// this computer's.
bool is_this_computers_scan(const StoredScanSummary& scan, const ComputerIdentity& here);

// A table with a header line, one line per scan in history order; control characters of names from
// elsewhere are shown as U+FFFD, so that no stored text can steer the terminal.
std::string scan_listing_text(const std::vector<StoredScanSummary>& scans, const ComputerIdentity& here);
// [{"id", "scannedAt", "machineName", "platform", "machineId", "pluginCount", "thisComputer"}, ...], with
// every character beyond ASCII escaped, so that it is as safe on a terminal as the table.
std::string scan_listing_json_text(const std::vector<StoredScanSummary>& scans, const ComputerIdentity& here);

}  // namespace rackward
