// The scan history in the local database: one row per scan in the page's order, and the active
// scan's id. Reads give the page its own records back as it wrote them; a change writes only the
// scans it names, all of it or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"
#include "local_data/scan_record.hpp"

namespace rackward {

// The storage key under which the page keeps the active scan's id.
inline constexpr std::string_view active_scan_id_key = "rackward-active-scan-id";

struct ActiveScan {
  std::string stored_active_scan_id;  // as stored; empty when none is
  // The record of the scan with the stored id, else of the history's first scan; none for an
  // empty history.
  std::optional<std::string> record;
  std::int64_t scan_count = 0;
};

// What the window reads first at start, so that it can show the active scan before the rest.
Outcome<ActiveScan> read_active_scan(LocalDataStore& store);
// {"activeScanId": ..., "scan": record or null, "scanCount": n}
std::string active_scan_json_text(const ActiveScan& active);

// The history as a JSON array text of the records in history order; the scan whose id is
// except_scan_id (which the window already holds) is given as null in its place.
Outcome<std::string> read_scan_history(LocalDataStore& store, std::string_view except_scan_id);

struct ScanHistoryChange {
  // Removed first; an id the history does not hold is passed over.
  std::vector<std::string> remove;
  // Stored by id: a scan the history holds is replaced in its place, a new one goes to the head of
  // the history, the first of the list ahead of the others.
  std::vector<StoredScan> put;
  // When given: every scan's id once, in the history's new order.
  std::optional<std::vector<std::string>> order;
  // When given: the new active id; empty removes it.
  std::optional<std::string> active_scan_id;
};

Outcome<Nothing> change_scan_history(LocalDataStore& store, const ScanHistoryChange& change);

// The records of the scans with the given ids, as a JSON array text in the order of the ids; null
// in place of an id the history does not hold.
Outcome<std::string> read_scans(LocalDataStore& store, const std::vector<std::string>& ids);

// The same change inside a transaction that the caller holds on the store's connection; the
// failure's text, or nothing when it went through.
std::optional<std::string> apply_scan_history_change(LocalDataStore& store, SqliteConnection& connection,
                                                     const ScanHistoryChange& change);

// One scan of the history without its plug-ins: what the command-line listing and the window's
// history list show.
struct StoredScanSummary {
  std::string id;
  std::string scanned_at;
  std::string machine_name;
  std::string platform;
  std::string machine_id;
  std::int64_t plugin_count = 0;
};

// In history order; empty when nothing is stored yet.
Outcome<std::vector<StoredScanSummary>> list_stored_scans(LocalDataStore& store);

// [{"id", "scannedAt", "machineName", "platform", "machineId", "pluginCount"}, ...] as the page
// wrote the values (machineId empty when the record has none).
std::string scan_summaries_json_text(const std::vector<StoredScanSummary>& scans);

}  // namespace rackward
