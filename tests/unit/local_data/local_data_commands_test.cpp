// The local data commands against a real database file: every kind of record goes in and comes
// back as the page wrote it, changes write only what they name and leave everything as it was when
// they fail, and bad arguments are rejected naming the argument and the command.
#include <gtest/gtest.h>

#include <string>

#include "local_data/sqlite_database.hpp"
#include "local_data_calls.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using nlohmann::json;
using test_support::LocalDataCalls;
using test_support::scan_record_text;
using test_support::TemporaryFolder;

// Each test gets its own folder and database; the folder is declared before calls, so it exists
// when calls opens its store. The three records are scans whose ids are their times, with 2, 1 and
// 0 plug-ins, b on a machine named Laptop.
class LocalDataCommandsTest : public ::testing::Test {
 protected:
  // The command requires exceptScanId, so an empty id asks for the whole history.
  std::string history(const std::string& except = "") {
    return calls.answer("read_scan_history", {{"exceptScanId", except}});
  }
  // A change answers null when it succeeds.
  void change(const json& arguments) { EXPECT_EQ(calls.answer("change_scan_history", arguments), "null"); }

  TemporaryFolder folder;
  LocalDataCalls calls{folder.path()};
  const std::string a = scan_record_text("2025-01-01T00:00:00.000Z", 2);
  const std::string b = scan_record_text("2025-02-01T00:00:00.000Z", 1, "Laptop");
  const std::string c = scan_record_text("2025-03-01T00:00:00.000Z", 0);
};

TEST_F(LocalDataCommandsTest, scans_come_back_byte_for_byte_in_history_order_with_the_active_scan_first) {
  // An empty database answers an empty history, and the active scan has an empty id, no scan and a
  // count of zero.
  EXPECT_EQ(history(), "[]");
  EXPECT_EQ(calls.answer("read_active_scan"), R"({"activeScanId":"","scan":null,"scanCount":0})");

  // Into an empty history the put scans enter in the order given, so a comes first.
  change({{"put", {a, b}}, {"remove", json::array()}});
  EXPECT_EQ(history(), "[" + a + "," + b + "]");
  // Without a stored active id, the history's first scan is the one to show.
  EXPECT_EQ(calls.answer("read_active_scan"), R"({"activeScanId":"","scan":)" + a + R"(,"scanCount":2})");

  // A new scan goes to the head and becomes active, as adding a scan does.
  change({{"put", {c}}, {"remove", json::array()}, {"activeScanId", "2025-03-01T00:00:00.000Z"}});
  EXPECT_EQ(history(), "[" + c + "," + a + "," + b + "]");
  // The excepted scan is replaced by null in its place rather than dropped, so positions and the
  // count still match the full history.
  EXPECT_EQ(history("2025-03-01T00:00:00.000Z"), "[null," + a + "," + b + "]");

  // A vendor edit replaces the scan in its place; choosing a scan writes the id alone.
  const auto edited_a = scan_record_text("2025-01-01T00:00:00.000Z", 3);
  // edited_a has three plug-ins and takes a's place between c and b.
  change({{"put", {edited_a}}, {"remove", json::array()}});
  change({{"put", json::array()}, {"remove", json::array()}, {"activeScanId", "2025-01-01T00:00:00.000Z"}});
  EXPECT_EQ(history(), "[" + c + "," + edited_a + "," + b + "]");
  EXPECT_EQ(calls.answer("read_active_scan"),
            R"({"activeScanId":"2025-01-01T00:00:00.000Z","scan":)" + edited_a + R"(,"scanCount":3})");

  // A deletion, and a merge's new order.
  change({{"put", json::array()}, {"remove", {"2025-03-01T00:00:00.000Z", "never-stored"}}, {"activeScanId", ""}});
  // The order must name every scan the history holds, here both b and a, and puts b first.
  change({{"put", json::array()},
          {"remove", json::array()},
          {"order", {"2025-02-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"}}});
  EXPECT_EQ(history(), "[" + b + "," + edited_a + "]");

  // A stored id that names no scan is kept as it is; the first scan is shown.
  change({{"put", json::array()}, {"remove", json::array()}, {"activeScanId", "gone"}});
  // With gone naming no scan, the first in history order, b, is shown, while the count still says
  // 2.
  EXPECT_EQ(calls.answer("read_active_scan"), R"({"activeScanId":"gone","scan":)" + b + R"(,"scanCount":2})");

  // A second set of calls on the same folder reads the order back from the database file.
  LocalDataCalls reopened(folder.path());
  EXPECT_EQ(reopened.answer("read_scan_history", {{"exceptScanId", ""}}), "[" + b + "," + edited_a + "]");
}

// Summaries keep the put order and give machineId as empty text when a record has none;
// pluginCount counts the entries of plugins, two empty objects counting as two.
TEST_F(LocalDataCommandsTest, the_history_list_comes_without_plugins_and_scans_come_whole_by_id) {
  EXPECT_EQ(calls.answer("read_scan_summaries"), "[]");
  // With nothing stored, the one id asked for answers null.
  EXPECT_EQ(calls.answer("read_scans", {{"ids", {"2025-01-01T00:00:00.000Z"}}}), "[null]");

  const auto with_machine_id =
      R"({"id":"2025-04-01T00:00:00.000Z","machineName":"Bühne","platform":"Linux","machineId":"m-1",)"
      R"("scannedAt":"2025-04-01T00:00:00.000Z","plugins":[{},{}]})";
  // with_machine_id has a machine id and a non-ASCII machine name, and is put first.
  change({{"put", {with_machine_id, a, b}}, {"remove", json::array()}});
  EXPECT_EQ(calls.answer("read_scan_summaries"),
            R"([{"id":"2025-04-01T00:00:00.000Z","scannedAt":"2025-04-01T00:00:00.000Z","machineName":"Bühne",)"
            R"("platform":"Linux","machineId":"m-1","pluginCount":2},)"
            R"({"id":"2025-01-01T00:00:00.000Z","scannedAt":"2025-01-01T00:00:00.000Z","machineName":"Studio",)"
            R"("platform":"Linux","machineId":"","pluginCount":2},)"
            R"({"id":"2025-02-01T00:00:00.000Z","scannedAt":"2025-02-01T00:00:00.000Z","machineName":"Laptop",)"
            R"("platform":"Linux","machineId":"","pluginCount":1}])");

  // In the order asked for, byte for byte, null for an id the history lacks, an id asked twice twice.
  EXPECT_EQ(
      calls.answer(
          "read_scans",
          {{"ids", {"2025-02-01T00:00:00.000Z", "gone", "2025-01-01T00:00:00.000Z", "2025-02-01T00:00:00.000Z"}}}),
      "[" + b + ",null," + a + "," + b + "]");
  // An empty id list answers an empty list, not an error.
  EXPECT_EQ(calls.answer("read_scans", {{"ids", json::array()}}), "[]");
}

TEST_F(LocalDataCommandsTest, a_change_that_fails_leaves_the_history_as_it_was) {
  // a and b are stored with a active; every case below must leave exactly this.
  change({{"put", {a, b}}, {"remove", json::array()}, {"activeScanId", "2025-01-01T00:00:00.000Z"}});
  struct Case {
    json change;
    std::string failure;
  };
  // Worked through: the first case would leave a and c after putting c and removing b, two scans,
  // while its order names one. The second would hold a, b and c, three, against an order of two
  // names, yet the error names elsewhere, so an unknown id is reported before any count mismatch.
  const Case cases[] = {
      {{{"put", {c}}, {"remove", {"2025-02-01T00:00:00.000Z"}}, {"order", {"2025-03-01T00:00:00.000Z"}}},
       "Could not save the scan history: the order names 1 scans, but the history holds 2."},
      {{{"put", {c}}, {"remove", json::array()}, {"order", {"2025-03-01T00:00:00.000Z", "elsewhere"}}},
       "Could not save the scan history: the order names the scan elsewhere, which the history does not hold."},
  };
  for (const auto& example : cases) {
    // Each case must fail, and the put of c in it must not be written either, as the history check
    // after it shows.
    EXPECT_EQ(calls.failure("change_scan_history", example.change), example.failure);
    EXPECT_EQ(history(), "[" + a + "," + b + "]");
    EXPECT_EQ(calls.answer("read_active_scan"),
              R"({"activeScanId":"2025-01-01T00:00:00.000Z","scan":)" + a + R"(,"scanCount":2})");
  }
}

// The sealed text is stored and returned as it is, never opened; the same put also holds an
// unsealed plain string with quotes, a line break and non-ASCII letters, and an object, all of
// which come back equal.
TEST_F(LocalDataCommandsTest, notes_keep_sealed_texts_byte_for_byte_and_deleted_notes_keep_their_time) {
  const std::string sealed = "rk1:dmVuZG9yOmZhYmZpbHRlcgB7ImF1dGhNZXRob2QiOiJub25lIn0+/==";
  const json put = {{"vendor:fabfilter", sealed},
                    {"plugin:old:synth", "A plain note of an earlier version: \"quoted\"\nÜber ✓"},
                    {"vendor:unsealed", {{"authMethod", "ilok"}, {"ilokUser", "me"}}}};
  EXPECT_EQ(calls.answer("change_notes", {{"put", put},
                                          {"remove", json::array()},
                                          {"noteUpdatedAt", {{"vendor:fabfilter", "2025-03-05T14:10:00.000Z"}}}}),
            "null");
  // Only vendor:fabfilter has a time, since only it was given one.
  EXPECT_EQ(json::parse(calls.answer("read_notes")),
            json({{"notes", put}, {"noteUpdatedAt", {{"vendor:fabfilter", "2025-03-05T14:10:00.000Z"}}}}));

  // The database file is opened directly, read only, to see that the text column holds the sealed
  // text with not a byte changed.
  auto opened = SqliteConnection::open(*calls.store.file(), SqliteOpening::read_only);
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto connection = std::move(opened).value();
  EXPECT_EQ(connection.query_text("SELECT text_value FROM notes WHERE note_key = 'vendor:fabfilter'").value(), sealed);

  // A removal with its own time: the note goes but the time moves to 03-06 and stays, so a deleted
  // note still carries when it was deleted.
  EXPECT_EQ(calls.answer("change_notes", {{"put", json::object()},
                                          {"remove", {"vendor:fabfilter"}},
                                          {"noteUpdatedAt", {{"vendor:fabfilter", "2025-03-06T09:00:00.000Z"}}}}),
            "null");
  const auto after = json::parse(calls.answer("read_notes"));
  EXPECT_FALSE(after["notes"].contains("vendor:fabfilter"));
  // The two other notes remain.
  EXPECT_EQ(after["notes"].size(), 2u);
  EXPECT_EQ(after["noteUpdatedAt"], json({{"vendor:fabfilter", "2025-03-06T09:00:00.000Z"}}));
}

TEST_F(LocalDataCommandsTest, settings_flags_sync_time_and_plans_round_trip) {
  const std::string settings = R"({"mode":"custom","includeFoldersText":"/opt/vst3\n/b","excludeFoldersText":""})";
  // Settings, dismissed prompts and the last sync time are all stored as text values under their
  // keys.
  for (const auto& [key, value] : {std::pair{"rackward-scan-options", settings},
                                   std::pair{"rackward-backup-prompt-dismissed", std::string("true")},
                                   std::pair{"rackward-first-scan-education-dismissed", std::string("true")},
                                   std::pair{"rackward-last-sync-at", std::string("2025-03-05T14:13:00.000Z")}}) {
    EXPECT_EQ(calls.answer("write_stored_value", {{"key", key}, {"value", value}}), "null");
  }
  // Writing null removes the key, so read_stored_values no longer lists
  // rackward-first-scan-education-dismissed.
  EXPECT_EQ(
      calls.answer("write_stored_value", {{"key", "rackward-first-scan-education-dismissed"}, {"value", nullptr}}),
      "null");
  // The answer is one object of key to text, each value the text written.
  EXPECT_EQ(json::parse(calls.answer("read_stored_values")),
            json({{"rackward-scan-options", settings},
                  {"rackward-backup-prompt-dismissed", "true"},
                  {"rackward-last-sync-at", "2025-03-05T14:13:00.000Z"}}));

  // The cloud sync states hold the other computer's scans that wait for a choice, so they may be far
  // longer than a setting may be.
  const std::string sync_state =
      R"({"userId":"u","conflicts":{"s":")" + std::string(std::size_t{2} << 20, 'x') + R"("}})";
  // The value holds 2 << 20, that is 2,097,152, x's, twice the 1,048,576-byte limit that the
  // rackward-scan-options write below is refused for, yet the scan sync key accepts it.
  EXPECT_EQ(calls.answer("write_stored_value", {{"key", "rackward-scan-sync"}, {"value", sync_state}}), "null");
  EXPECT_EQ(calls.answer("write_stored_value", {{"key", "rackward-note-sync"}, {"value", R"({"userId":"u"})"}}),
            "null");
  const auto values = json::parse(calls.answer("read_stored_values"));
  EXPECT_EQ(values["rackward-scan-sync"], sync_state);
  EXPECT_EQ(values["rackward-note-sync"], R"({"userId":"u"})");
  // The same text under a setting key is refused, with the limit named.
  const auto too_long = calls.call("write_stored_value", {{"key", "rackward-scan-options"}, {"value", sync_state}});
  // Rejected, unlike a command that runs and fails, marks an argument refused before anything is
  // stored.
  EXPECT_EQ(too_long.status, DispatchResult::Status::rejected);
  EXPECT_EQ(too_long.message,
            "invalid argument `value` for command `write_stored_value`: the text is longer than 1048576 bytes");

  // The plan keeps the assistant's member order.
  const std::string plan =
      R"({"rebuildMethod":"direct_download","steps":["Sign in."],"downloadUrl":"https://a.example"})";
  // A cache key with no plan answers null.
  EXPECT_EQ(calls.answer("read_rebuild_plan", {{"cacheKey", "proq3::fabfilter::linux"}}), "null");
  EXPECT_EQ(
      calls.answer("store_rebuild_plan",
                   {{"cacheKey", "proq3::fabfilter::linux"}, {"plan", plan}, {"cachedAt", "2025-03-05T14:14:00.000Z"}}),
      "null");
  // The plan comes back inside the answer with its members in the stored order, rebuildMethod,
  // steps, downloadUrl, which an alphabetical reordering would change.
  EXPECT_EQ(calls.answer("read_rebuild_plan", {{"cacheKey", "proq3::fabfilter::linux"}}),
            R"({"plan":)" + plan + R"(,"cachedAt":"2025-03-05T14:14:00.000Z"})");
}

// One bad call: the command, its arguments and the exact message the rejection must give.
struct RejectedCase {
  std::string command;
  json arguments;
  std::string message;
};

class LocalDataRejectionTest : public ::testing::TestWithParam<RejectedCase> {};

// Each case runs on a fresh empty database, so an empty history afterwards shows the rejected call
// stored no scans.
TEST_P(LocalDataRejectionTest, is_rejected_naming_the_argument_and_stores_nothing) {
  TemporaryFolder folder;
  LocalDataCalls calls(folder.path());
  const auto result = calls.call(GetParam().command, GetParam().arguments);
  EXPECT_EQ(result.status, DispatchResult::Status::rejected);
  EXPECT_EQ(result.message, GetParam().message);
  EXPECT_EQ(calls.answer("read_scan_history", {{"exceptScanId", ""}}), "[]");
}

// The messages name the argument and the command, then the reason: element numbers count from 0, a
// duplicate id or order entry is named, a missing argument is named even when others are present,
// a parse error carries the JSON library's own text with line and column, note keys may be at most
// 4096 bytes, stored values accept only known keys and a string or null, and import_local_storage
// checks its activeScanId.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, LocalDataRejectionTest,
    ::testing::Values(
        RejectedCase{"change_scan_history",
                     {{"put", "{}"}, {"remove", json::array()}},
                     "invalid argument `put` for command `change_scan_history`: expected an array of scan records as "
                     "JSON text, found string"},
        RejectedCase{
            "change_scan_history",
            {{"put", {json::object()}}, {"remove", json::array()}},
            "invalid argument `put` for command `change_scan_history`: element 0: expected a scan record as JSON "
            "text, found object"},
        RejectedCase{"change_scan_history",
                     {{"put", {R"({"id":"a","plugins":[)"}}, {"remove", json::array()}},
                     "invalid argument `put` for command `change_scan_history`: element 0 is not a scan record: it is "
                     "not valid JSON: parse error at line 1, column 22: syntax error while parsing value - unexpected "
                     "end of input; expected '[', '{', "
                     "or a literal"},
        RejectedCase{"change_scan_history",
                     {{"put", {R"(["a"])"}}, {"remove", json::array()}},
                     "invalid argument `put` for command `change_scan_history`: element 0 is not a scan record: it is "
                     "not a JSON object"},
        RejectedCase{"change_scan_history",
                     {{"put", {R"({"id":7,"plugins":[]})"}}, {"remove", json::array()}},
                     "invalid argument `put` for command `change_scan_history`: element 0 is not a scan record: it has "
                     "no text `id`"},
        RejectedCase{"change_scan_history",
                     {{"put", {R"({"id":"a"})", R"({"id":"a"})"}}, {"remove", json::array()}},
                     "invalid argument `put` for command `change_scan_history`: element 1 repeats the id a"},
        RejectedCase{"change_scan_history",
                     {{"put", {R"({"id":"a"})"}}},
                     "invalid argument `remove` for command `change_scan_history`: missing required argument"},
        RejectedCase{"change_scan_history",
                     {{"put", json::array()}, {"remove", json::array()}, {"order", {"a", "b", "a"}}},
                     "invalid argument `order` for command `change_scan_history`: element 2 repeats a"},
        RejectedCase{"change_scan_history",
                     {{"put", json::array()}, {"remove", json::array()}, {"activeScanId", 3}},
                     "invalid argument `activeScanId` for command `change_scan_history`: expected a string, found "
                     "number"},
        RejectedCase{"change_notes",
                     {{"put", json::array()}, {"remove", json::array()}, {"noteUpdatedAt", {}}},
                     "invalid argument `put` for command `change_notes`: expected an object of note entries, found "
                     "array"},
        RejectedCase{"change_notes",
                     {{"put", {{std::string(4097, 'k'), "rk1:x"}}}, {"remove", json::array()}, {"noteUpdatedAt", {}}},
                     "invalid argument `put` for command `change_notes`: a note key is longer than 4096 bytes"},
        RejectedCase{"change_notes",
                     {{"put", json::object()}, {"remove", json::array()}, {"noteUpdatedAt", {{"vendor:a", 1}}}},
                     "invalid argument `noteUpdatedAt` for command `change_notes`: the member vendor:a: expected a "
                     "string, found number"},
        RejectedCase{"write_stored_value",
                     {{"key", "rackward-notes"}, {"value", "{}"}},
                     "invalid argument `key` for command `write_stored_value`: rackward-notes is not a key of the "
                     "stored values"},
        RejectedCase{"write_stored_value",
                     {{"key", "rackward-last-sync-at"}},
                     "invalid argument `value` for command `write_stored_value`: missing required argument"},
        RejectedCase{"write_stored_value",
                     {{"key", "rackward-last-sync-at"}, {"value", true}},
                     "invalid argument `value` for command `write_stored_value`: expected a string or null, found "
                     "boolean"},
        RejectedCase{"store_rebuild_plan",
                     {{"cacheKey", "k"}, {"plan", "{steps"}, {"cachedAt", "t"}},
                     "invalid argument `plan` for command `store_rebuild_plan`: the plan is not valid JSON"},
        RejectedCase{"read_scans", json::object(),
                     "invalid argument `ids` for command `read_scans`: missing required argument"},
        RejectedCase{"read_scans",
                     {{"ids", "2025-01-01T00:00:00.000Z"}},
                     "invalid argument `ids` for command `read_scans`: expected an array of strings, found string"},
        RejectedCase{"read_scan_history", json::object(),
                     "invalid argument `exceptScanId` for command `read_scan_history`: missing required argument"},
        RejectedCase{"import_local_storage",
                     {{"history", json::array()}},
                     "invalid argument `activeScanId` for command `import_local_storage`: missing required "
                     "argument"}));

}  // namespace
}  // namespace rackward
