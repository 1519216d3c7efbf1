// Exporting a library from one computer's local data and importing it into another's, both real
// databases in temporary folders: which scans join, which stay, how notes merge by their times,
// and a refused file that changes nothing.
#include "library_data/library_import.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <string>

#include "library_data/library_export.hpp"
#include "library_data/stored_library.hpp"
#include "local_data/stored_notes.hpp"
#include "memory_note_key_store.hpp"
#include "notes/note_value_commands.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using test_support::MemoryNoteKeyStore;
using test_support::TemporaryFolder;

// The lowest work and memory limits libsodium allows for deriving a key from a passphrase, so each
// export and import here derives its key quickly.
const DerivationLimits quick{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
// Export and import use this by default; the refused-file test adds one character to it to show
// that a near miss is refused.
const std::string passphrase = "correct horse";

// Both times are set equal, so a later edit shows only by moving updated_at forward, as the first
// test does for s-new; the machine name follows the id the same way the Computer constructor names
// its own computer.
ScanRecord scan_of(const std::string& id, const std::string& machine_id, const std::string& time,
                   const std::string& plugin) {
  ScanRecord scan;
  scan.id = id;
  scan.machine_name = machine_id == "studio" ? "Studio" : "Laptop";
  scan.platform = "Linux";
  scan.machine_id = machine_id;
  scan.scanned_at = time;
  scan.updated_at = time;
  scan.plugins.push_back(normalize_library_plugin({{"name", plugin}, {"vendor", "u-he"}}));
  return scan;
}

// One computer's data folder, notes keys and identity.
struct Computer {
  // The folder is declared before the store, so it exists when the store opens it and is removed
  // only after the store is gone, since members are built in declaration order and destroyed in
  // reverse.
  explicit Computer(std::string id) : computer{id, id == "studio" ? "Studio" : "Laptop", "Linux"} {}
  TemporaryFolder folder;
  LocalDataStore store{folder.path(), LocalDataAccess::read_write};
  MemoryNoteKeyStore keys;
  ThisComputer computer;

  // A failed store ends this helper and marks the test failed; the calling test itself goes on.
  void add(const ScanRecord& scan) { ASSERT_TRUE(store_new_scan(store, scan).ok()); }

  // A note (its JSON) stored sealed, or its deletion when note is empty, at the time given.
  void note(const std::string& key, const std::string& note, const std::string& time) {
    NotesChange change;
    if (note.empty()) {
      change.remove.push_back(key);
    } else {
      // Sealed with this computer's own keys, which notes() later uses to open it.
      const auto sealed = protect_note_values(keys, {{key, note}});
      ASSERT_TRUE(sealed.ok()) << sealed.error();
      change.put.push_back({key, StoredNoteEntry::Form::text, sealed.value().at(key)});
    }
    // Set for a deletion as well, so a removed note keeps a time that a later merge weighs against
    // another computer's copy, as plugin:zebra shows in the notes test.
    change.times.emplace_back(key, time);
    ASSERT_TRUE(change_notes(store, change).ok());
  }

  // Every note opened, and every note time: {"notes": {key: JSON}, "times": {key: time}}.
  nlohmann::json notes() {
    const auto stored = nlohmann::json::parse(read_notes(store).value());
    NoteValues sealed;
    for (const auto& [key, entry] : stored["notes"].items()) sealed.emplace(key, entry.get<std::string>());
    const auto opened = unprotect_note_values(keys, sealed);
    EXPECT_TRUE(opened.ok());
    nlohmann::json notes = nlohmann::json::object();
    // A note that opens to no text becomes JSON null, so the comparison still sees its key;
    // otherwise the opened text is parsed so notes compare as JSON rather than as strings.
    for (const auto& [key, text] : opened.value()) notes[key] = text ? nlohmann::json::parse(*text) : nullptr;
    return {{"notes", notes}, {"times", stored["noteUpdatedAt"]}};
  }

  std::vector<std::string> history_ids() {
    std::vector<std::string> ids;
    const auto history = read_stored_history(store);
    // In the order the store keeps, which the tests expect to be newest scan first.
    for (const auto& scan : history.value().scans) ids.push_back(scan.id);
    return ids;
  }

  std::filesystem::path export_all(const std::filesystem::path& path) {
    // The passphrase goes by address; it is a namespace constant, so the pointer stays valid for
    // the whole export.
    LibraryExport request{path,  LibraryContents::history,   &passphrase,
                          quick, "2026-03-01T00:00:00.000Z", "Rackward test"};
    const auto exported = export_library(store, keys, request);
    // Only an expectation: a failed export is reported and the path is returned anyway.
    EXPECT_TRUE(exported.ok()) << exported.error();
    return path;
  }

  Outcome<LibraryImportReport> import(const std::filesystem::path& path, const std::string& given = passphrase) {
    // The passphrase is asked for through a callback; capturing given by value keeps the callback
    // valid however long the import holds it.
    return import_library(store, keys, {path, [given] { return Outcome<std::string>(given); }, computer});
  }
};

// Worked through: s-old is new to the laptop, so added; s-new is on both and the studio's copy has
// the later updated_at (02-10 over 02-01), so updated; laptop-1 carries the laptop's own machine
// id, so skipped although its plug-in differs. The history then orders by scan time, 02-01, 01-05,
// 01-01.
TEST(LibraryImportTest, scans_join_by_id_and_this_computers_scans_are_never_replaced) {
  Computer studio("studio");
  studio.add(scan_of("s-old", "studio", "2026-01-01T00:00:00.000Z", "Diva"));
  studio.add(scan_of("laptop-1", "laptop", "2026-01-05T00:00:00.000Z", "Zebra (from the studio)"));
  auto edited = scan_of("s-new", "studio", "2026-02-01T00:00:00.000Z", "Hive");
  // A manual vendor, which the normalised plug-in takes as its vendor, as the check on history[0]
  // shows.
  edited.plugins[0] = normalize_library_plugin({{"name", "Hive"}, {"vendor", "u-he"}, {"manualVendor", "U-HE"}});
  edited.updated_at = "2026-02-10T00:00:00.000Z";
  studio.add(edited);
  const TemporaryFolder files;
  const auto library = studio.export_all(files.path() / "studio.rackward");

  Computer laptop("laptop");
  laptop.add(scan_of("laptop-1", "laptop", "2026-01-05T00:00:00.000Z", "Zebra"));
  laptop.add(scan_of("s-new", "studio", "2026-02-01T00:00:00.000Z", "Hive"));
  const auto imported = laptop.import(library);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported.value().scans_added, 1U);
  EXPECT_EQ(imported.value().scans_updated, 1U);  // the studio's later copy, with the vendor edit
  EXPECT_EQ(imported.value().scans_skipped, 1U);  // the laptop's own scan

  EXPECT_EQ(laptop.history_ids(), (std::vector<std::string>{"s-new", "laptop-1", "s-old"}));
  const auto history = read_stored_history(laptop.store).value().scans;
  EXPECT_EQ(history[0].plugins[0].vendor, "U-HE");
  // The laptop's own laptop-1 keeps its "Zebra", not the studio's copy.
  EXPECT_EQ(history[1].plugins[0].name, "Zebra");

  // A second import of the same file finds every scan already equal or the laptop's own, and
  // changes nothing.
  const auto again = laptop.import(library);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().scans_added + again.value().scans_updated, 0U);
  EXPECT_EQ(laptop.history_ids(), (std::vector<std::string>{"s-new", "laptop-1", "s-old"}));
}

// Worked through: diva is later on the laptop (01-05 over 01-02), so kept; hive is later on the
// studio (01-09 over 01-04), so updated; zebra's deletion at 01-08 is later than the laptop's
// 01-07 note, so deleted; repro exists only on the studio, so added.
TEST(LibraryImportTest, notes_merge_by_their_times_with_deletions_respected) {
  Computer studio("studio");
  studio.add(scan_of("s-1", "studio", "2026-01-01T00:00:00.000Z", "Diva"));
  studio.note("plugin:diva", R"({"licenseKey":"studio-older"})", "2026-01-02T00:00:00.000Z");
  studio.note("plugin:hive", R"({"licenseKey":"studio-newer"})", "2026-01-09T00:00:00.000Z");
  studio.note("plugin:zebra", R"("to be deleted")", "2026-01-01T00:00:00.000Z");
  studio.note("plugin:zebra", "", "2026-01-08T00:00:00.000Z");
  studio.note("plugin:repro", R"("new here")", "2026-01-03T00:00:00.000Z");
  const TemporaryFolder files;
  const auto library = studio.export_all(files.path() / "studio.rackward");

  Computer laptop("laptop");
  laptop.note("plugin:diva", R"({"licenseKey":"laptop-newer"})", "2026-01-05T00:00:00.000Z");
  laptop.note("plugin:hive", R"({"licenseKey":"laptop-older"})", "2026-01-04T00:00:00.000Z");
  laptop.note("plugin:zebra", R"("laptop's zebra")", "2026-01-07T00:00:00.000Z");
  const auto imported = laptop.import(library);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported.value().notes_added, 1U);
  EXPECT_EQ(imported.value().notes_updated, 1U);
  EXPECT_EQ(imported.value().notes_deleted, 1U);
  EXPECT_EQ(imported.value().notes_kept, 1U);
  // plugin:zebra is gone from the notes but keeps the deletion's time.
  EXPECT_EQ(laptop.notes(), nlohmann::json::parse(R"({
    "notes": {"plugin:diva": {"licenseKey": "laptop-newer"}, "plugin:hive": {"licenseKey": "studio-newer"},
              "plugin:repro": "new here"},
    "times": {"plugin:diva": "2026-01-05T00:00:00.000Z", "plugin:hive": "2026-01-09T00:00:00.000Z",
              "plugin:repro": "2026-01-03T00:00:00.000Z", "plugin:zebra": "2026-01-08T00:00:00.000Z"}})"));
}

// The laptop holds 48 scans, so the import has room for two of the studio's three: its newest, s-3
// and s-2, go in after the laptop's newer scans and s-1 is left out, while none of the laptop's
// own is dropped.
TEST(LibraryImportTest, an_import_fills_the_history_to_fifty_scans_and_removes_none) {
  Computer studio("studio");
  for (int day = 1; day <= 3; ++day) {
    studio.add(
        scan_of("s-" + std::to_string(day), "studio", "2025-01-0" + std::to_string(day) + "T00:00:00.000Z", "Diva"));
  }
  const TemporaryFolder files;
  const auto library = studio.export_all(files.path() / "studio.rackward");

  Computer laptop("laptop");
  // Starting at 10 keeps each minute two digits, so every time string is well formed; l-57 at
  // minute 57 is the newest.
  for (int scan = 10; scan < 58; ++scan) {
    laptop.add(
        scan_of("l-" + std::to_string(scan), "laptop", "2026-01-01T00:" + std::to_string(scan) + ":00.000Z", "Hive"));
  }
  const auto imported = laptop.import(library);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported.value().scans_added, 2U);
  EXPECT_EQ(imported.value().scans_left_out, 1U);
  const auto ids = laptop.history_ids();
  ASSERT_EQ(ids.size(), 50U);
  EXPECT_EQ(ids.front(), "l-57");
  EXPECT_EQ((std::vector<std::string>{ids[48], ids[49]}), (std::vector<std::string>{"s-3", "s-2"}));
}

TEST(LibraryImportTest, a_refused_file_changes_nothing) {
  Computer studio("studio");
  studio.add(scan_of("s-1", "studio", "2026-01-01T00:00:00.000Z", "Diva"));
  studio.note("plugin:diva", R"("studio")", "2026-01-09T00:00:00.000Z");
  const TemporaryFolder files;
  const auto library = studio.export_all(files.path() / "studio.rackward");

  Computer laptop("laptop");
  laptop.add(scan_of("l-1", "laptop", "2026-01-01T00:00:00.000Z", "Hive"));
  laptop.note("plugin:diva", R"("laptop")", "2026-01-01T00:00:00.000Z");
  const auto notes_before = laptop.notes();

  const auto wrong = laptop.import(library, "correct horse!");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(),
            "The passphrase does not open the notes of this library file, or the file was changed after it was "
            "written. Nothing was imported.");

  // The second refusal: the exported file cut to half its bytes.
  std::string text;
  {
    std::ifstream input(library, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(input), {});
  }
  const auto cut = files.path() / "cut.rackward";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import reads it.
  std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 2);
  const auto truncated = laptop.import(cut);
  ASSERT_FALSE(truncated.ok());
  EXPECT_TRUE(truncated.error().ends_with(" Nothing was imported.")) << truncated.error();

  // Checked after both refusals, against the state taken before either.
  EXPECT_EQ(laptop.history_ids(), std::vector<std::string>{"l-1"});
  EXPECT_EQ(laptop.notes(), notes_before);
}

}  // namespace
}  // namespace rackward
