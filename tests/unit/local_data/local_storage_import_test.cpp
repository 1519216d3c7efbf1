// The one-time import of what the previous version kept in the window's local storage, from the
// argument the interface's model makes of a storage written by that version's own code
// (tests/fixtures/local_storage): everything comes back as it was read, sealed notes byte for byte,
// a second import changes nothing, what the database holds already wins, and a failed import leaves
// no trace.
#include <gtest/gtest.h>

#include <string>

#include "local_data/sqlite_database.hpp"
#include "local_data_calls.hpp"
#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using nlohmann::json;
using test_support::LocalDataCalls;
using test_support::read_file;
using test_support::scan_record_text;
using test_support::TemporaryFolder;

// LOCAL_STORAGE_FIXTURES comes from the build; the file holds the import argument as JSON.
json fixture() {
  return json::parse(read_file(std::string(LOCAL_STORAGE_FIXTURES) + "/import_argument.json"));
}

// Every member that an import argument carries, each one empty.
json empty_import() {
  return {{"history", json::array()},        {"activeScanId", ""},       {"notes", json::object()},
          {"noteUpdatedAt", json::object()}, {"values", json::object()}, {"rebuildPlans", json::object()}};
}

// importedAt differs on every run, so it is only checked to be a non-empty string and then
// removed, leaving the counts to compare exactly.
json report(const std::string& answer) {
  auto parsed = json::parse(answer);
  EXPECT_TRUE(parsed["importedAt"].is_string() && !parsed["importedAt"].get<std::string>().empty());
  parsed.erase("importedAt");
  return parsed;
}

TEST(LocalStorageImportTest, everything_the_previous_version_stored_comes_back_as_it_was_read) {
  TemporaryFolder folder;
  LocalDataCalls calls(folder.path());
  const auto data = fixture();
  const auto history = data["history"];
  EXPECT_EQ(json::parse(calls.answer("read_local_data_status"))["localStorageImported"], false);

  // Counts per kind: 2 scans, 2 notes, 3 note times, 3 values, 1 rebuild plan.
  EXPECT_EQ(
      report(calls.answer("import_local_storage", data)),
      json({{"imported", true}, {"scans", 2}, {"notes", 2}, {"noteTimes", 3}, {"values", 3}, {"rebuildPlans", 1}}));

  EXPECT_EQ(json::parse(calls.answer("read_local_data_status"))["localStorageImported"], true);
  // The history comes back as the stored texts, in the fixture's order.
  EXPECT_EQ(calls.answer("read_scan_history", {{"exceptScanId", ""}}),
            "[" + history[0].get<std::string>() + "," + history[1].get<std::string>() + "]");
  // The active scan is the fixture's second record, and the count is 2.
  EXPECT_EQ(calls.answer("read_active_scan"), R"({"activeScanId":")" + data["activeScanId"].get<std::string>() +
                                                  R"(","scan":)" + history[1].get<std::string>() +
                                                  R"(,"scanCount":2})");
  EXPECT_EQ(json::parse(calls.answer("read_notes")),
            json({{"notes", data["notes"]}, {"noteUpdatedAt", data["noteUpdatedAt"]}}));
  EXPECT_EQ(json::parse(calls.answer("read_stored_values")), data["values"]);
  const auto& plan = data["rebuildPlans"]["proq3::fabfilter::linux"];
  EXPECT_EQ(calls.answer("read_rebuild_plan", {{"cacheKey", "proq3::fabfilter::linux"}}),
            R"({"plan":)" + plan["plan"].get<std::string>() + R"(,"cachedAt":")" + plan["cachedAt"].get<std::string>() +
                R"("})");

  // Reads the notes table straight from the file, so the sealed texts are compared as they sit in
  // the database.
  auto opened = SqliteConnection::open(*calls.store.file(), SqliteOpening::read_only);
  ASSERT_TRUE(opened.ok());
  auto connection = std::move(opened).value();
  auto sealed = connection.prepare("SELECT note_key, text_value FROM notes");
  int notes = 0;
  while (sealed.step() == SqliteStatement::Step::row) {
    // Each stored note text equals the fixture's value under the same key.
    EXPECT_EQ(sealed.text(1), data["notes"][std::string(sealed.text(0))].get<std::string>());
    ++notes;
  }
  EXPECT_EQ(notes, 2);
}

TEST(LocalStorageImportTest, a_second_import_changes_nothing) {
  TemporaryFolder folder;
  LocalDataCalls calls(folder.path());
  const auto first = json::parse(calls.answer("import_local_storage", fixture()));
  const auto history = calls.answer("read_scan_history", {{"exceptScanId", ""}});

  auto other = empty_import();
  other["history"] = {scan_record_text("another", 1)};
  other["notes"] = {{"vendor:fabfilter", "rk1:other"}};
  // A repeat import reports false, keeps the first importedAt, and counts zero for every kind.
  EXPECT_EQ(json::parse(calls.answer("import_local_storage", other)), json({{"imported", false},
                                                                            {"importedAt", first["importedAt"]},
                                                                            {"scans", 0},
                                                                            {"notes", 0},
                                                                            {"noteTimes", 0},
                                                                            {"values", 0},
                                                                            {"rebuildPlans", 0}}));
  EXPECT_EQ(calls.answer("read_scan_history", {{"exceptScanId", ""}}), history);
  EXPECT_EQ(json::parse(calls.answer("read_notes"))["notes"], fixture()["notes"]);
}

// The database already holds a scan with the same id as one in the fixture, a note under one of
// the fixture's keys, and an active scan; all three must survive the import.
TEST(LocalStorageImportTest, what_the_database_holds_already_is_kept_and_the_rest_goes_after_it) {
  TemporaryFolder folder;
  LocalDataCalls calls(folder.path());
  const auto data = fixture();
  const auto newer_copy = scan_record_text("2024-11-01T09:00:00.000Z", 7);
  ASSERT_EQ(
      calls.answer("change_scan_history",
                   {{"put", {newer_copy}}, {"remove", json::array()}, {"activeScanId", "2024-11-01T09:00:00.000Z"}}),
      "null");
  ASSERT_EQ(calls.answer("change_notes", {{"put", {{"vendor:fabfilter", "rk1:written-since"}}},
                                          {"remove", json::array()},
                                          {"noteUpdatedAt", json::object()}}),
            "null");

  // Only 1 scan and 1 note are new; the same-id scan and the existing note key are skipped.
  EXPECT_EQ(
      report(calls.answer("import_local_storage", data)),
      json({{"imported", true}, {"scans", 1}, {"notes", 1}, {"noteTimes", 3}, {"values", 3}, {"rebuildPlans", 1}}));
  // What was stored already comes first, then the imported scan.
  EXPECT_EQ(calls.answer("read_scan_history", {{"exceptScanId", ""}}),
            "[" + newer_copy + "," + data["history"][0].get<std::string>() + "]");
  EXPECT_EQ(json::parse(calls.answer("read_active_scan"))["activeScanId"], "2024-11-01T09:00:00.000Z");
  EXPECT_EQ(json::parse(calls.answer("read_notes"))["notes"]["vendor:fabfilter"], "rk1:written-since");
}

// 9999 stored scans plus the fixture's 2 make 10001, over the 10000 limit, so the whole import is
// refused.
TEST(LocalStorageImportTest, an_import_that_fails_writes_nothing_and_says_why) {
  TemporaryFolder folder;
  LocalDataCalls calls(folder.path());
  auto full = json::array();
  // Minimal records carrying only an id are enough to fill the count.
  for (int index = 0; index < 9999; ++index) full.push_back(R"({"id":"s)" + std::to_string(index) + R"("})");
  ASSERT_EQ(calls.answer("change_scan_history", {{"put", full}, {"remove", json::array()}}), "null");

  EXPECT_EQ(calls.failure("import_local_storage", fixture()),
            "Could not import the data of the earlier version: it would make 10001 scans and 2 notes, more than the "
            "10000 scans and 100000 notes that are kept at most.");
  // After the refusal, the flag, notes, values and the 9999 scans are exactly as they were before.
  EXPECT_EQ(json::parse(calls.answer("read_local_data_status"))["localStorageImported"], false);
  EXPECT_EQ(json::parse(calls.answer("read_notes")),
            json({{"notes", json::object()}, {"noteUpdatedAt", json::object()}}));
  EXPECT_EQ(json::parse(calls.answer("read_active_scan"))["scanCount"], 9999);
  EXPECT_EQ(calls.answer("read_stored_values"), "{}");
}

}  // namespace
}  // namespace rackward
