// Gathering the library from the local data and writing the file.
#include "library_data/library_export.hpp"

#include "common/atomic_file.hpp"
#include "common/json_fault.hpp"
#include "library_data/stored_library.hpp"
#include "local_data/stored_notes.hpp"
#include "notes/note_sealing.hpp"
#include "notes/note_value_commands.hpp"
#include "notes/wiped_text.hpp"

namespace rackward {
namespace {

constexpr std::string_view export_failure = "Could not export the library: ";

bool is_sealed_entry(const std::string& entry) {
  return entry.starts_with(sealed_note_prefix) || entry.starts_with(first_sealed_note_prefix);
}

// The notes in readable form, opened with the key ring; those that do not open are left out with
// their times.
Outcome<LibraryNotes> readable_notes(LocalDataStore& store, NoteKeyStore& note_keys,
                                     std::vector<std::string>& left_out) {
  using Result = Outcome<LibraryNotes>;
  const auto stored = read_notes(store);
  if (!stored.ok()) return Result::failure(stored.error());
  nlohmann::ordered_json maps;
  try {
    maps = nlohmann::ordered_json::parse(stored.value());
  } catch (const nlohmann::json::exception& fault) {
    return Result::failure("Could not read the notes: " + json_fault_description(fault) + ".");
  }
  LibraryNotes notes;
  NoteValues sealed;
  for (const auto& [key, entry] : maps["notes"].items()) {
    if (entry.is_string() && is_sealed_entry(entry.get_ref<const std::string&>())) {
      sealed.emplace(key, entry.get<std::string>());
    } else {
      // A plain text or a note object that an earlier version kept unsealed.
      notes.notes.emplace(key, entry);
    }
  }
  auto opened = open_note_values(note_keys, sealed);
  if (!opened.ok()) return Result::failure(opened.error());
  auto opening = std::move(opened).value();
  for (auto& [key, text] : opening.values) {
    std::optional<nlohmann::ordered_json> note;
    if (text) {
      const WipedOnExit wiped(*text);
      try {
        note = nlohmann::ordered_json::parse(*text);
      } catch (const nlohmann::json::exception&) {
        note.reset();
      }
    }
    if (note && (note->is_object() || note->is_string())) {
      notes.notes.emplace(key, std::move(*note));
    } else {
      left_out.push_back(key);
    }
  }
  for (const auto& [key, time] : maps["noteUpdatedAt"].items()) {
    if (!time.is_string()) continue;
    if (std::find(left_out.begin(), left_out.end(), key) != left_out.end()) continue;
    notes.times.emplace(key, time.get<std::string>());
  }
  return notes;
}

}  // namespace

Outcome<LibraryExportReport> export_library(LocalDataStore& store, NoteKeyStore& note_keys,
                                            const LibraryExport& request) {
  using Result = Outcome<LibraryExportReport>;
  const auto fail = [](const std::string& why) { return Result::failure(std::string(export_failure) + why); };
  if (request.passphrase != nullptr &&
      (request.passphrase->empty() || request.passphrase->size() > longest_passphrase)) {
    return fail("the passphrase must have 1 to " + std::to_string(longest_passphrase) + " bytes.");
  }
  auto history = read_stored_history(store);
  if (!history.ok()) return Result::failure(history.error());
  const auto active = history.value().active_index();
  if (!active) return fail("there is no scan to export.");

  LibraryFile file;
  file.exported_at = request.now;
  file.exported_by = request.exported_by;
  file.contents = request.contents;
  file.active_scan_id = history.value().scans[*active].id;
  auto& records = history.value().records;
  if (request.contents == LibraryContents::active_scan) {
    file.scans.push_back(std::move(records[*active]));
  } else {
    for (auto& record : records) file.scans.push_back(std::move(record));
  }

  LibraryExportReport report;
  report.scans = file.scans.size();
  if (request.passphrase != nullptr) {
    auto read = readable_notes(store, note_keys, report.notes_left_out);
    if (!read.ok()) return Result::failure(read.error());
    auto notes = std::move(read).value();
    // A note without a time of its own takes the export's, as an upload to the cloud does.
    for (const auto& [key, note] : notes.notes) notes.times.try_emplace(key, request.now);
    report.notes = notes.notes.size();
    report.deleted_notes = notes.times.size() - report.notes;
    if (auto sealed = seal_library_notes(file, notes, *request.passphrase, request.limits); !sealed.ok()) {
      return fail(sealed.error());
    }
    report.notes_sealed = true;
  }

  const auto text = library_file_text(file);
  if (text.size() > longest_library_file) {
    return fail("the library would take " + std::to_string(text.size() >> 20) +
                " MB, more than a library file holds (" + std::to_string(longest_library_file >> 20) +
                " MB); export the active scan alone.");
  }
  if (auto written = write_file_atomically(request.path, text); !written.ok()) return Result::failure(written.error());
  return report;
}

nlohmann::ordered_json library_export_report_json(const std::filesystem::path& path,
                                                  const LibraryExportReport& report) {
  return {{"path", path.string()},
          {"scans", report.scans},
          {"notes", report.notes},
          {"deletedNotes", report.deleted_notes},
          {"notesLeftOut", report.notes_left_out},
          {"notesSealed", report.notes_sealed}};
}

}  // namespace rackward
