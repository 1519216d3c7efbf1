// The comparison of two scans, against the table of cases that the window's comparison is held to.
#include "library_model/scan_diff.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace rackward {
namespace {

std::vector<LibraryPlugin> plugins_of(const nlohmann::json& list) {
  std::vector<LibraryPlugin> plugins;
  for (const auto& item : list) plugins.push_back(normalize_library_plugin(item));
  return plugins;
}

// Each case names itself and gives older and newer plug-in lists with the expected JSON; the
// emptiness check keeps an empty table from passing with no cases run, and the trace names the
// failing case.
TEST(ScanDiffTest, every_shared_case_gives_the_windows_result) {
  std::ifstream input(SCAN_DIFF_CASES);
  const auto cases = nlohmann::json::parse(input);
  ASSERT_FALSE(cases.empty());
  const NameCollator collator("en-US");
  for (const auto& shared : cases) {
    SCOPED_TRACE(shared["case"].get<std::string>());
    const auto diff = diff_scans(plugins_of(shared["older"]), plugins_of(shared["newer"]), collator);
    EXPECT_EQ(nlohmann::json(scan_diff_json(diff)), shared["expected"]);
  }
}

TEST(ScanDiffTest, the_counts_are_said_in_one_line) {
  // The counts go in as added, removed, version changed; only "version" takes a plural, and zero
  // counts are still said.
  EXPECT_EQ(scan_diff_summary({2, 1, 1}), "2 added, 1 removed, 1 version changed");
  EXPECT_EQ(scan_diff_summary({0, 0, 3}), "0 added, 0 removed, 3 versions changed");
}

}  // namespace
}  // namespace rackward
