// The interface's records of the scan history in C++: a scan and the plug-ins of its library, the
// normalisers that every record passes through, and their JSON as the window writes it (the members
// in the window's order), so that a scan made or read from the command line is the window's own.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

inline constexpr std::string_view this_computer_name = "This Computer";
inline constexpr std::string_view unknown_platform = "Unknown";
inline constexpr std::string_view unknown_plugin_name = "Unknown Plugin";
inline constexpr std::string_view unknown_vendor = "Unknown vendor";

// One plug-in of a scan's library: all formats and copies of the plug-in merged.
struct LibraryPlugin {
  std::string name;
  std::string vendor;           // the manual vendor when there is one, else the scan's
  std::string manual_vendor;    // typed by the user; empty when never edited or after a reset
  std::string original_vendor;  // the vendor before the first manual edit
  std::string vendor_domain;
  std::string reinstall_url;
  double vendor_confidence = 0;
  std::vector<std::string> vendor_sources;
  std::string raw_vendor;
  std::string machine_name;
  std::string platform;
  std::string last_scanned_at;
  std::vector<std::string> versions;
  std::vector<std::string> formats;
  std::vector<std::string> paths;
  std::vector<std::string> packages;  // the installed packages that brought the files, in scan order
};

// One scan of the history.
struct ScanRecord {
  std::string id;
  std::string machine_name;
  std::string platform;
  std::string machine_id;  // empty for scans made before scans carried one
  std::string scanned_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
  std::vector<LibraryPlugin> plugins;
};

// A trimmed computer name; an empty name and "This Mac" read as "This Computer".
std::string normalize_machine_name(std::string_view name);
// A trimmed platform in its usual spelling (macOS, Windows, Linux); empty is "Unknown".
std::string normalize_platform(std::string_view platform);

// A LibraryPlugin from any value: only the listed fields are kept, defaults filled, and the scanner's
// snake_case spellings accepted.
LibraryPlugin normalize_library_plugin(const nlohmann::json& value);

// What a scan without a time or an id takes.
struct ScanDefaults {
  std::string now;     // the current time as an ISO text
  std::string new_id;  // a fresh id, for a record that has none
};

// A ScanRecord from any value; elements of `plugins` that are not objects are left out.
ScanRecord normalize_scan(const nlohmann::json& value, const ScanDefaults& defaults);

nlohmann::ordered_json library_plugin_json(const LibraryPlugin& plugin);
// `machineId` is left out when empty, as the window leaves it out.
nlohmann::ordered_json scan_record_json(const ScanRecord& scan);

}  // namespace rackward
