// A studio's history: 50 scans of 5,000 plug-ins each, added one by one as scans are, all there
// after a restart, byte for byte and in order, with the newest one read first on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local_data/scan_history.hpp"
#include "local_data_calls.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using nlohmann::json;
using test_support::LocalDataCalls;
using test_support::scan_record_text;
using test_support::TemporaryFolder;

TEST(LargeHistoryTest, fifty_scans_of_five_thousand_plugins_are_all_there_after_a_restart) {
  constexpr int scans = 50;
  constexpr std::size_t plugins = 5000;
  TemporaryFolder folder;
  std::vector<std::string> records;
  std::vector<std::string> ids;
  {
    // Written through the store itself, with the values beside each record given rather than read
    // from megabytes of JSON, which the sanitised build reads slowly; the reading is the same for
    // small records, which the command tests cover.
    LocalDataStore store(folder.path(), LocalDataAccess::read_write);
    const auto plugin_list = scan_record_text("", plugins);
    const auto list_start = plugin_list.find("\"plugins\":");
    for (int index = 0; index < scans; ++index) {
      char id[48];
      std::snprintf(id, sizeof id, "2025-01-%02dT00:00:00.000Z-%d", index % 28 + 1, index);
      ids.emplace_back(id);
      records.push_back(R"({"id":")" + ids.back() + R"(","machineName":"Studio",)" + plugin_list.substr(list_start));
      StoredScan scan{ids.back(),    ids.back(), "Studio", "Linux", "", static_cast<std::int64_t>(plugins),
                      records.back()};
      const auto saved = change_scan_history(store, {{}, {std::move(scan)}, std::nullopt, ids.back()});
      ASSERT_TRUE(saved.ok()) << saved.error();
    }
  }
  ASSERT_GT(records.front().size(), std::size_t{2} << 20);

  LocalDataCalls restarted(folder.path());
  const auto& newest_id = ids.back();
  EXPECT_EQ(restarted.answer("read_active_scan"),
            R"({"activeScanId":")" + newest_id + R"(","scan":)" + records.back() + R"(,"scanCount":50})");
  std::string expected = "[null";
  for (auto record = records.rbegin() + 1; record != records.rend(); ++record) expected += "," + *record;
  expected += "]";
  EXPECT_TRUE(restarted.answer("read_scan_history", {{"exceptScanId", newest_id}}) == expected);
}

}  // namespace
}  // namespace rackward
