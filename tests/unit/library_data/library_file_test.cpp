// The library file: its text read back whole, the notes sealed under a passphrase, and every file
// that is not one this version wrote whole refused with a sentence that says why.
#include "library_data/library_file.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace rackward {
namespace {

// The least limits: the tests prove the format, not the cost of the derivation.
const DerivationLimits quick{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};

LibraryFile small_file() {
  LibraryFile file;
  file.exported_at = "2026-03-01T10:00:00.000Z";
  file.exported_by = "Rackward 0.1.3";
  file.contents = LibraryContents::history;
  file.active_scan_id = "scan-2";
  file.scans = nlohmann::ordered_json::parse(R"([
    {"id": "scan-2", "machineName": "Studio", "platform": "Linux", "scannedAt": "2026-02-01T00:00:00.000Z",
     "plugins": [{"name": "Diva", "vendor": "u-he", "manualVendor": "u-he GmbH"}]},
    {"id": "scan-1", "machineName": "Studio", "platform": "Linux", "plugins": []}])");
  return file;
}

LibraryNotes some_notes() {
  LibraryNotes notes;
  notes.notes.emplace("plugin:diva", nlohmann::ordered_json{{"authMethod", "license_key"}, {"licenseKey", "U-1234"}});
  notes.notes.emplace("vendor:u-he", nlohmann::ordered_json("Serial is in the e-mail"));
  notes.times = {{"plugin:diva", "2026-02-02T00:00:00.000Z"}, {"vendor:gone", "2026-02-03T00:00:00.000Z"}};
  return notes;
}

std::string sealed_text(const LibraryFile& unsealed, std::string_view passphrase) {
  auto file = unsealed;
  EXPECT_TRUE(seal_library_notes(file, some_notes(), passphrase, quick).ok());
  return library_file_text(file);
}

TEST(LibraryFileTest, scans_edits_and_sealed_notes_read_back_whole) {
  const auto text = sealed_text(small_file(), "correct horse");
  EXPECT_EQ(text.find("U-1234"), std::string::npos);
  EXPECT_EQ(text.find("e-mail"), std::string::npos);
  const auto read = read_library_file_text(text, "studio.rackward");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().scans, small_file().scans);
  EXPECT_EQ(read.value().contents, LibraryContents::history);
  EXPECT_EQ(read.value().active_scan_id, "scan-2");
  EXPECT_EQ(read.value().exported_at, "2026-03-01T10:00:00.000Z");
  const auto opened = open_library_notes(read.value(), "correct horse");
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value().notes, some_notes().notes);
  EXPECT_EQ(opened.value().times, some_notes().times);

  auto without = small_file();
  const auto plain = read_library_file_text(library_file_text(without), "plain.rackward");
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_FALSE(plain.value().notes.has_value());
}

TEST(LibraryFileTest, the_notes_open_with_their_passphrase_only_and_only_beside_their_scans) {
  const auto text = sealed_text(small_file(), "correct horse");
  const std::string refused =
      "The passphrase does not open the notes of this library file, or the file was changed after it was written.";
  auto read = read_library_file_text(text, "studio.rackward");
  ASSERT_TRUE(read.ok());
  const auto wrong = open_library_notes(read.value(), "correct horse ");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), refused);

  // A scan changed after the sealing, or the header, makes the notes refuse to open.
  auto changed = read.value();
  changed.scans[0]["plugins"][0]["manualVendor"] = "Someone else";
  EXPECT_EQ(open_library_notes(changed, "correct horse").error(), refused);
  auto other_active = read.value();
  other_active.active_scan_id = "scan-1";
  EXPECT_EQ(open_library_notes(other_active, "correct horse").error(), refused);
}

TEST(LibraryFileTest, every_truncation_of_a_file_is_refused) {
  const auto text = sealed_text(small_file(), "pw");
  for (std::size_t length = 0; length + 1 < text.size(); ++length) {
    // The last byte is the closing line feed, which JSON does not need.
    const auto read = read_library_file_text(text.substr(0, length), "cut.rackward");
    if (read.ok()) {
      EXPECT_FALSE(open_library_notes(read.value(), "pw").ok()) << "cut at " << length;
    } else {
      EXPECT_TRUE(read.error().starts_with("The library file cut.rackward is damaged") ||
                  read.error() == "The file cut.rackward is not a Rackward library file.")
          << "cut at " << length << ": " << read.error();
    }
  }
}

TEST(LibraryFileTest, a_newer_major_version_is_refused_and_a_newer_minor_one_read_without_its_new_members) {
  auto text = library_file_text(small_file());
  const auto at = text.find(R"("version":"1.0")");
  ASSERT_NE(at, std::string::npos);
  auto newer_major = text;
  newer_major.replace(at, 15, R"("version":"2.0")");
  const auto refused = read_library_file_text(newer_major, "new.rackward");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "The library file new.rackward was written by a newer version of Rackward (format 2.0; this version reads "
            "1.x). Open it with a newer Rackward.");
  auto newer_minor = text;
  newer_minor.replace(at, 15, R"("version":"1.7")");
  newer_minor.insert(1, R"("addedLater":{"a":1},)");
  EXPECT_TRUE(read_library_file_text(newer_minor, "minor.rackward").ok());
}

TEST(LibraryFileTest, files_of_another_kind_are_refused_with_their_reason) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string name = "x.rackward";
  for (const auto& refused : std::vector<Case>{
           {"[]", "The file x.rackward is not a Rackward library file."},
           {R"({"format":"other","version":"1.0"})", "The file x.rackward is not a Rackward library file."},
           {R"({"format":"rackward-library","version":"one"})",
            "The library file x.rackward is damaged: its version is not of the form MAJOR.MINOR."},
       }) {
    const auto read = read_library_file_text(refused.text, name);
    ASSERT_FALSE(read.ok()) << refused.text;
    EXPECT_EQ(read.error(), refused.error);
  }
}

}  // namespace
}  // namespace rackward
