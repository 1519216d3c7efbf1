// What changed between two scans: the plug-ins added, removed and with another version, grouped by
// vendor, with counts, by the rules of the window's "Compare with..." (the same table of cases
// checks both).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "library_model/library_records.hpp"
#include "library_model/name_collation.hpp"

namespace rackward {

// A plug-in that one scan holds and the other does not.
struct ScanDiffEntry {
  std::string name;
  std::vector<std::string> formats;
  std::vector<std::string> versions;
};

// A plug-in that both scans hold with different versions.
struct VersionChange {
  std::string name;
  std::vector<std::string> formats;
  std::vector<std::string> from_versions;
  std::vector<std::string> to_versions;
};

struct VendorChanges {
  std::string vendor;
  std::vector<ScanDiffEntry> added;
  std::vector<ScanDiffEntry> removed;
  std::vector<VersionChange> changed;
};

struct ScanDiffCounts {
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
};

struct ScanDiff {
  ScanDiffCounts counts;
  std::vector<VendorChanges> vendors;  // by vendor in the collator's order, "Unknown vendor" last
};

// A plug-in of the newer scan that is the same as none of the older is added; one of the older that
// is the same as none of the newer is removed. Each plug-in of the newer scan with a same plug-in in
// the older takes as its counterpart the first of those with its own name key, else the first of
// them; the plug-ins sharing a counterpart count as one, and their versions changed when both sides
// name versions and the sets differ.
ScanDiff diff_scans(const std::vector<LibraryPlugin>& older, const std::vector<LibraryPlugin>& newer,
                    const NameCollator& collator);

// {"counts": {"added", "removed", "changed"}, "vendors": [{"vendor", "added": [{"name", "formats",
// "versions"}], "removed": [...], "changed": [{"name", "formats", "fromVersions", "toVersions"}]}]}
nlohmann::ordered_json scan_diff_json(const ScanDiff& diff);

// "2 added, 1 removed, 1 version changed"
std::string scan_diff_summary(const ScanDiffCounts& counts);

}  // namespace rackward
