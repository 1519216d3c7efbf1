// A merge of data from elsewhere (a library file) into the local data: the merge sees the history,
// the active id and the note times as they are inside the transaction that writes its change, so
// that nothing another process writes in between is lost, and the whole change lands or none of it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"
#include "local_data/scan_history.hpp"
#include "local_data/stored_notes.hpp"

namespace rackward {

struct LocalDataSnapshot {
  std::vector<StoredScanSummary> scans;  // in history order
  std::string active_scan_id;            // as stored; empty when none is
  TextPairs note_times;                  // every key's time, deleted notes' included, in key order
  std::vector<std::string> note_keys;    // the keys that hold a note, in key order
};

struct LocalDataChange {
  ScanHistoryChange scans;
  NotesChange notes;
};

// Reads one stored scan's record by id; nothing when the history holds no such scan.
using ReadStoredScan = std::function<Outcome<std::optional<std::string>>(std::string_view id)>;

// What the merge makes of the data here; its failure is the whole command's.
using LocalDataMerge = std::function<Outcome<LocalDataChange>(const LocalDataSnapshot&, const ReadStoredScan&)>;

// Reads, decides and writes in one transaction; phrase begins the text of a failure of the data
// ("Could not import the library").
Outcome<Nothing> merge_into_local_data(LocalDataStore& store, std::string_view phrase, const LocalDataMerge& merge);

}  // namespace rackward
