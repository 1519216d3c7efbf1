// Reading the file, opening its notes, and merging it into the local data.
#include "library_data/library_import.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "common/atomic_file.hpp"
#include "library_data/stored_library.hpp"
#include "local_data/local_data_limits.hpp"
#include "local_data/local_data_merge.hpp"
#include "local_data/scan_record.hpp"
#include "notes/note_value_commands.hpp"
#include "notes/wiped_text.hpp"

namespace rackward {
namespace {

// This is appended to each refusal made in import_library.
constexpr std::string_view nothing_imported = " Nothing was imported.";

// A time that does not parse counts as instant 0, older than any real time. Such a new scan sorts
// last and is the first to give way.
std::int64_t instant_of(std::string_view time) {
  return iso_time_milliseconds(time).value_or(0);
}

// One scan of the file, ready to store.
struct IncomingScan {
  // stored is the form written to the store; scan holds the normalized id and times that decide
  // compares.
  StoredScan stored;
  ScanRecord scan;
};

// A place in the history to be.
struct Placed {
  // This is an entry of the merged history order; incoming marks scans from the file, the only
  // ones that may be dropped.
  std::string id;
  std::int64_t instant = 0;
  bool incoming = false;
};

struct PreparedImport {
  // This refers to the file read in import_library, which lives until the merge that uses it has
  // returned.
  const LibraryFile& file;
  std::vector<IncomingScan> scans;
  LibraryNotes notes;
  NoteValues sealed_notes;  // note key to the note sealed under this computer's key
};

bool is_this_computers(const StoredScanSummary& summary, const ThisComputer& computer) {
  // Only the identity fields are filled, so the same test used for full records can judge a
  // summary.
  ScanRecord scan;
  scan.machine_id = summary.machine_id;
  scan.machine_name = summary.machine_name;
  scan.platform = summary.platform;
  return is_scan_of_this_computer(scan, computer);
}

Outcome<LocalDataChange> decide(const PreparedImport& prepared, const ThisComputer& computer,
                                const LocalDataSnapshot& snapshot, const ReadStoredScan& read_record,
                                LibraryImportReport& report) {
  using Result = Outcome<LocalDataChange>;
  // Each call starts the counts from zero, so the report describes only the decision returned.
  report = {};
  LocalDataChange change;
  std::map<std::string, const StoredScanSummary*, std::less<>> here;
  for (const auto& summary : snapshot.scans) here.emplace(summary.id, &summary);

  std::vector<Placed> order;
  // Local scans enter the order first, so on equal instants the stable sort keeps them ahead of
  // new ones.
  for (const auto& summary : snapshot.scans) order.push_back({summary.id, instant_of(summary.scanned_at), false});
  std::map<std::string, const IncomingScan*, std::less<>> added;
  for (const auto& incoming : prepared.scans) {
    const auto found = here.find(incoming.scan.id);
    if (found == here.end()) {
      order.push_back(
          {incoming.scan.id,
           instant_of(!incoming.scan.scanned_at.empty() ? incoming.scan.scanned_at : incoming.scan.updated_at), true});
      added.emplace(incoming.scan.id, &incoming);
      continue;
    }
    // An id already here that belongs to this computer keeps the local copy, whatever its times.
    if (is_this_computers(*found->second, computer)) {
      ++report.scans_skipped;
      continue;
    }
    const auto record = read_record(incoming.scan.id);
    if (!record.ok()) return Result::failure(record.error());
    // A missing record parses as an empty object and a malformed one parses without throwing. Held
    // times that are empty or unreadable count as instant 0.
    const auto stored = nlohmann::json::parse(record.value().value_or("{}"), nullptr, false);
    const auto held = normalize_scan(stored, {"", ""});
    // Only a strictly later change replaces a held scan; equal times count as skipped.
    if (instant_of(incoming.scan.updated_at) >
        instant_of(held.updated_at.empty() ? held.scanned_at : held.updated_at)) {
      change.scans.put.push_back(incoming.stored);
      ++report.scans_updated;
    } else {
      ++report.scans_skipped;
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Placed& left, const Placed& right) { return left.instant > right.instant; });
  // The oldest new scans give way until the history holds 50; none that was here goes.
  for (auto place = order.size(); place > 0 && order.size() > scans_kept_when_adding; --place) {
    // Walking from the oldest end, only new scans are removed. For example, 45 scans here and 10
    // new give 55, and the five oldest new ones are left out. If the scans here alone exceed the
    // bound, every new one is left out.
    if (!order[place - 1].incoming) continue;
    added.erase(order[place - 1].id);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(place - 1));
    ++report.scans_left_out;
  }
  for (const auto& place : order) {
    if (!place.incoming) continue;
    // New scans are put in newest-first order, and the full order then replaces the stored one.
    change.scans.put.push_back(added.at(place.id)->stored);
    ++report.scans_added;
  }
  change.scans.order.emplace();
  for (const auto& place : order) change.scans.order->push_back(place.id);

  const bool active_is_here = std::any_of(
      order.begin(), order.end(), [&snapshot](const Placed& place) { return place.id == snapshot.active_scan_id; });
  // The file's active scan becomes active only if this import added it. Otherwise the local active
  // scan stays, unless it is empty or not among the scans here; in that case the newest scan is
  // taken.
  if (added.contains(prepared.file.active_scan_id)) {
    change.scans.active_scan_id = prepared.file.active_scan_id;
  } else if ((snapshot.active_scan_id.empty() || !active_is_here) && !order.empty()) {
    change.scans.active_scan_id = order.front().id;
  }
  report.active_scan_id = change.scans.active_scan_id.value_or(snapshot.active_scan_id);

  // Notes: the later change wins, the file's on a tie.
  const std::map<std::string, std::string, std::less<>> times_here(snapshot.note_times.begin(),
                                                                   snapshot.note_times.end());
  const std::set<std::string, std::less<>> notes_here(snapshot.note_keys.begin(), snapshot.note_keys.end());
  std::set<std::string> keys;
  for (const auto& [key, note] : prepared.notes.notes) keys.insert(key);
  for (const auto& [key, time] : prepared.notes.times) keys.insert(key);
  for (const auto& key : keys) {
    // A note with no time of its own takes the file's export time.
    const auto time = prepared.notes.times.contains(key) ? prepared.notes.times.at(key) : prepared.file.exported_at;
    const auto local = times_here.find(key);
    // For example, a file time of 10:00 against 10:05 here keeps the local note, while 10:05
    // against 10:05 takes the file's.
    if (local != times_here.end() && instant_of(time) < instant_of(local->second)) {
      ++report.notes_kept;
      continue;
    }
    // A note from the file is stored as the text sealed under this computer's key, counted as
    // updated if the key has a note here and as added otherwise.
    if (const auto sealed = prepared.sealed_notes.find(key); sealed != prepared.sealed_notes.end()) {
      change.notes.put.push_back({key, StoredNoteEntry::Form::text, sealed->second});
      ++(notes_here.contains(key) ? report.notes_updated : report.notes_added);
    } else if (notes_here.contains(key)) {
      change.notes.remove.push_back(key);
      ++report.notes_deleted;
    }
    // Every key whose local note was not kept takes the file's time, whether its note was added,
    // updated, removed or absent.
    change.notes.times.emplace_back(key, time);
  }
  return change;
}

}  // namespace

// The file is read and checked without opening its notes, so no passphrase is needed. hasNotes
// tells whether importing will ask for one.
Outcome<LibraryFileSummary> inspect_library_file(const std::filesystem::path& path) {
  using Result = Outcome<LibraryFileSummary>;
  const auto bytes = read_bounded_file(path, longest_library_file);
  if (!bytes.ok()) return Result::failure(bytes.error());
  const auto file = read_library_file_text(bytes.value(), path.string());
  if (!file.ok()) return Result::failure(file.error());
  const auto& read = file.value();
  return LibraryFileSummary{std::to_string(read.major_version) + "." + std::to_string(read.minor_version),
                            read.exported_at,
                            read.exported_by,
                            read.contents,
                            read.scans.size(),
                            read.notes.has_value()};
}

nlohmann::ordered_json library_file_summary_json(const LibraryFileSummary& summary) {
  return {{"version", summary.version},
          {"exportedAt", summary.exported_at},
          {"exportedBy", summary.exported_by},
          {"contents", summary.contents == LibraryContents::history ? "history" : "active-scan"},
          {"scans", summary.scans},
          {"hasNotes", summary.has_notes}};
}

Outcome<LibraryImportReport> import_library(LocalDataStore& store, NoteKeyStore& note_keys,
                                            const LibraryImport& request) {
  using Result = Outcome<LibraryImportReport>;
  const auto refuse = [](const std::string& why) { return Result::failure(why + std::string(nothing_imported)); };
  const auto name = request.path.string();
  const auto bytes = read_bounded_file(request.path, longest_library_file);
  if (!bytes.ok()) return refuse(bytes.error());
  const auto file = read_library_file_text(bytes.value(), name);
  if (!file.ok()) return refuse(file.error());

  PreparedImport prepared{file.value(), {}, {}, {}};
  // Each record is dumped again and checked against the scan-length bound and by read_scan_record
  // before anything is merged, so one bad scan refuses the whole file.
  for (const auto& record : file.value().scans) {
    auto text = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (text.size() > longest_scan_record) {
      return refuse("The library file " + name + " is damaged: a scan is longer than a scan can be.");
    }
    auto stored = read_scan_record(std::move(text));
    if (!stored.ok()) return refuse("The library file " + name + " is damaged: a scan " + stored.error() + ".");
    auto scan = normalize_scan(nlohmann::json(record), {file.value().exported_at, ""});
    prepared.scans.push_back({std::move(stored).value(), std::move(scan)});
  }

  if (file.value().notes) {
    // The passphrase is asked for only when the file holds notes.
    if (!request.passphrase) {
      return refuse("The library file " + name + " holds notes sealed under a passphrase: give the passphrase.");
    }
    auto given = request.passphrase();
    if (!given.ok()) return Result::failure(given.error());
    auto passphrase = std::move(given).value();
    const WipedOnExit wiped(passphrase);
    auto notes = open_library_notes(file.value(), passphrase);
    if (!notes.ok()) return refuse(notes.error());
    prepared.notes = std::move(notes).value();
    NoteValues texts;
    // The opened notes are sealed again under this computer's key ring before the merge. Their
    // readable texts are wiped right after, whether the sealing succeeded or not.
    for (const auto& [key, note] : prepared.notes.notes) {
      texts.emplace(key, note.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    auto sealed = protect_note_values(note_keys, texts);
    for (auto& [key, text] : texts) wipe_text(text);
    if (!sealed.ok()) return refuse(sealed.error());
    prepared.sealed_notes = std::move(sealed).value();
  }

  LibraryImportReport report;
  const bool notes_in_file = file.value().notes.has_value();
  // decide fills report through the capture. The file, the scans and the notes are all prepared
  // before this point, so a wrong passphrase or a bad scan never reaches the store.
  const auto merged = merge_into_local_data(store, "Could not import the library",
                                            [&](const LocalDataSnapshot& snapshot, const ReadStoredScan& read_record) {
                                              return decide(prepared, request.computer, snapshot, read_record, report);
                                            });
  if (!merged.ok()) return refuse(merged.error());
  // notes_in_file is set after the merge, because decide resets the report.
  report.notes_in_file = notes_in_file;
  return report;
}

nlohmann::ordered_json library_import_report_json(const LibraryImportReport& report) {
  return {{"scansAdded", report.scans_added},     {"scansUpdated", report.scans_updated},
          {"scansSkipped", report.scans_skipped}, {"scansLeftOut", report.scans_left_out},
          {"notesAdded", report.notes_added},     {"notesUpdated", report.notes_updated},
          {"notesDeleted", report.notes_deleted}, {"notesKept", report.notes_kept},
          {"activeScanId", report.active_scan_id}};
}

}  // namespace rackward
