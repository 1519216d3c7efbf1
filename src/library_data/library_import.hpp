// Importing a library file into the local data, in one transaction, or not at all:
// - Scans join the history with their ids. A scan the history holds already stays as it is, unless
//   it is another computer's and the file's copy was changed later (a later vendor edit): then the
//   file's copy takes its place, as the cloud merge does. A scan of this computer is never replaced.
// - The history is ordered newest first, and an import never makes it longer than 50 scans: the
//   oldest of the new scans are left out (no scan that was here is removed).
// - Notes merge by their times: the file's note or deletion wins when the key has no time here or
//   the file's time is the same or later; each note is sealed under this computer's notes key.
// - The file's active scan becomes active when the import added it.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/outcome.hpp"
#include "library_data/library_file.hpp"
#include "library_model/this_computer.hpp"
#include "local_data/local_data_store.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// What a library file holds, read without changing anything.
struct LibraryFileSummary {
  std::string version;
  std::string exported_at;
  std::string exported_by;
  LibraryContents contents = LibraryContents::active_scan;
  std::size_t scans = 0;
  bool has_notes = false;
};

Outcome<LibraryFileSummary> inspect_library_file(const std::filesystem::path& path);

// {"version", "exportedAt", "exportedBy", "contents", "scans", "hasNotes"}
nlohmann::ordered_json library_file_summary_json(const LibraryFileSummary& summary);

struct LibraryImport {
  std::filesystem::path path;
  // Asked only when the file holds notes, for the passphrase that opens them; its failure ends the
  // import. The passphrase is wiped after use. Empty: a file with notes is refused.
  std::function<Outcome<std::string>()> passphrase;
  ThisComputer computer;
};

struct LibraryImportReport {
  std::size_t scans_added = 0;
  std::size_t scans_updated = 0;   // another computer's scans replaced by the file's later copy
  std::size_t scans_skipped = 0;   // already here
  std::size_t scans_left_out = 0;  // beyond the 50 scans an import may fill the history to
  std::size_t notes_added = 0;
  std::size_t notes_updated = 0;
  std::size_t notes_deleted = 0;
  std::size_t notes_kept = 0;  // the note here was changed later than the file's
  bool notes_in_file = false;
  std::string active_scan_id;  // after the import
};

Outcome<LibraryImportReport> import_library(LocalDataStore& store, NoteKeyStore& note_keys,
                                            const LibraryImport& request);

nlohmann::ordered_json library_import_report_json(const LibraryImportReport& report);

}  // namespace rackward
