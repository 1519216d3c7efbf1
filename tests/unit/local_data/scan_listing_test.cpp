// Whether a stored scan is this computer's, and the listing's text and JSON.
#include "local_data/scan_listing.hpp"

#include <gtest/gtest.h>

namespace rackward {
namespace {

// One ownership example: a stored scan, this computer's identity, and the expected verdict.
struct OwnerCase {
  const char* description;
  StoredScanSummary scan;
  ComputerIdentity here;
  bool this_computers;
};

// When both sides have a machine id, the ids decide. Otherwise name and platform decide, after
// trimming and ignoring case; "This Computer" and "This Mac" count as the same name.
TEST(ScanListingTest, a_scan_is_this_computers_by_machine_id_or_else_by_name_and_platform) {
  const OwnerCase cases[] = {
      {"same name and platform", {"a", "", "Studio", "Linux", "", 0}, {"", "Studio", "Linux"}, true},
      {"names normalised", {"a", "", "This Computer", "LINUX", "", 0}, {"", "  This Mac ", " linux"}, true},
      {"another name", {"a", "", "Laptop", "Linux", "", 0}, {"", "Studio", "Linux"}, false},
      {"another platform", {"a", "", "Studio", "macOS", "", 0}, {"", "Studio", "Linux"}, false},
      {"the same machine id", {"a", "", "Old name", "Linux", "id-1", 0}, {"id-1", "Studio", "Linux"}, true},
      {"another machine id with the same name",
       {"a", "", "Studio", "Linux", "id-2", 0},
       {"id-1", "Studio", "Linux"},
       false},
      {"a scan without an id, here with one", {"a", "", "Studio", "Linux", "", 0}, {"id-1", "Studio", "Linux"}, true},
      {"a scan with an id, here without one", {"a", "", "Studio", "Linux", "id-2", 0}, {"", "Studio", "Linux"}, true},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(is_this_computers_scan(example.scan, example.here), example.this_computers) << example.description;
  }
}

TEST(ScanListingTest, the_listing_aligns_its_columns_and_shows_no_control_characters) {
  const std::vector<StoredScanSummary> scans{
      {"b", "2025-03-05T14:07:09.123Z", "Studio", "Linux", "", 3000},
      {"a", "2024-11-01T09:00:00.000Z", "Old \x1b[31mMac\u202e", "macOS", "id-9", 12},
  };
  // "Studio" on "Linux" with no machine id, so only the first scan is this computer's.
  const ComputerIdentity here{"", "Studio", "Linux"};
  EXPECT_EQ(scan_listing_text(scans, here),
            "Scanned at                Computer       Platform  Plug-ins  This computer\n"
            "2025-03-05T14:07:09.123Z  Studio         Linux         3000  yes\n"
            "2024-11-01T09:00:00.000Z  Old \xEF\xBF\xBD[31mMac\xEF\xBF\xBD  macOS           12  no\n");
  EXPECT_EQ(scan_listing_json_text(scans, here),
            R"([{"id":"b","scannedAt":"2025-03-05T14:07:09.123Z","machineName":"Studio","platform":"Linux",)"
            R"("machineId":"","pluginCount":3000,"thisComputer":true},)"
            R"({"id":"a","scannedAt":"2024-11-01T09:00:00.000Z","machineName":"Old \u001b[31mMac\u202e","platform":)"
            R"("macOS","machineId":"id-9","pluginCount":12,"thisComputer":false}])");
}

}  // namespace
}  // namespace rackward
