// Exporting the library to a library file: the active scan or the whole history, the vendor edits
// inside the scans, and the notes opened with this computer's key ring and sealed again under a
// passphrase, or left out.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "library_data/library_file.hpp"
#include "local_data/local_data_store.hpp"
#include "notes/account_key_wrapping.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

struct LibraryExport {
  std::filesystem::path path;
  LibraryContents contents = LibraryContents::active_scan;
  // The passphrase that seals the notes; nullptr leaves the notes out.
  const std::string* passphrase = nullptr;
  DerivationLimits limits;
  std::string now;          // the time of the export
  std::string exported_by;  // "Rackward 0.1.3"
};

struct LibraryExportReport {
  std::size_t scans = 0;
  std::size_t notes = 0;          // notes with content in the file
  std::size_t deleted_notes = 0;  // deleted notes whose time the file keeps
  // Notes that this computer's keys do not open: left out of the file with their times, so that
  // they can neither move nor count as deleted elsewhere.
  std::vector<std::string> notes_left_out;
  bool notes_sealed = false;
};

Outcome<LibraryExportReport> export_library(LocalDataStore& store, NoteKeyStore& note_keys,
                                            const LibraryExport& request);

// {"path", "scans", "notes", "deletedNotes", "notesLeftOut": [keys], "notesSealed"}
nlohmann::ordered_json library_export_report_json(const std::filesystem::path& path, const LibraryExportReport& report);

}  // namespace rackward
