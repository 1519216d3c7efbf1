// Carrying the data that earlier versions kept in the window's local storage into the local
// database, once: everything in one transaction, what the database already holds kept over what
// comes in, and the database marked so that a second import changes nothing. Sealed notes arrive
// and are stored as the texts they are.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"
#include "local_data/rebuild_plan_cache.hpp"
#include "local_data/scan_record.hpp"
#include "local_data/stored_notes.hpp"

namespace rackward {

// What the page read from its local storage, as its own readers understood it.
struct LocalStorageImport {
  std::vector<StoredScan> history;  // in history order
  std::string active_scan_id;       // empty when none
  std::vector<StoredNoteEntry> notes;
  TextPairs note_times;
  TextPairs values;  // page value keys (stored_values.hpp) and their texts
  std::vector<std::pair<std::string, CachedPlan>> rebuild_plans;
};

struct LocalStorageImportReport {
  bool imported = false;    // false: an earlier import was already marked, nothing was written
  std::string imported_at;  // when the import that counts was made
  // Rows written by this import; entries the database already held are not counted.
  std::int64_t scans = 0;
  std::int64_t notes = 0;
  std::int64_t note_times = 0;
  std::int64_t values = 0;
  std::int64_t rebuild_plans = 0;
};

Outcome<LocalStorageImportReport> import_local_storage(LocalDataStore& store, const LocalStorageImport& data);
std::string import_report_json_text(const LocalStorageImportReport& report);

struct LocalDataStatus {
  std::string file;
  bool local_storage_imported = false;
  std::string notice;  // what became of an earlier file that could not be used; empty when nothing did
};

// Opens the database when it is not open yet, and says how it stands.
Outcome<LocalDataStatus> read_local_data_status(LocalDataStore& store);
std::string local_data_status_json_text(const LocalDataStatus& status);

}  // namespace rackward
