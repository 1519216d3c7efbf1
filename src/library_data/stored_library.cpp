// Reading the history whole, and adding one scan.
#include "library_data/stored_library.hpp"

#include "common/json_fault.hpp"
#include "local_data/local_data_merge.hpp"
#include "local_data/scan_history.hpp"
#include "local_data/scan_record.hpp"

namespace rackward {

// Linear search for the first scan whose id equals the stored id; when none does, as with a stale
// stored id, the head of the history is used: three scans and an unknown id give 0.
std::optional<std::size_t> StoredHistory::active_index() const {
  for (std::size_t index = 0; index < scans.size(); ++index) {
    if (scans[index].id == active_scan_id) return index;
  }
  if (scans.empty()) return std::nullopt;
  return 0;
}

Outcome<StoredHistory> read_stored_history(LocalDataStore& store) {
  using Result = Outcome<StoredHistory>;
  // The active scan id is read before the history text; either read failing ends the call with its
  // error.
  const auto active = read_active_scan(store);
  if (!active.ok()) return Result::failure(active.error());
  const auto text = read_scan_history(store, "");
  if (!text.ok()) return Result::failure(text.error());
  StoredHistory history;
  history.active_scan_id = active.value().stored_active_scan_id;
  nlohmann::ordered_json records;
  try {
    records = nlohmann::ordered_json::parse(text.value());
  } catch (const nlohmann::json::exception& fault) {
    return Result::failure("Could not read the scan history: " + json_fault_description(fault) + ".");
  }
  const ScanDefaults defaults{"", ""};
  for (auto& record : records) {
    // Each record is normalised from a copy before it is moved into records, so scans and records
    // stay parallel, index for index.
    history.scans.push_back(normalize_scan(nlohmann::json(record), defaults));
    history.records.push_back(std::move(record));
  }
  return history;
}

Outcome<Nothing> store_new_scan(LocalDataStore& store, const ScanRecord& scan) {
  // The scan goes through its JSON form and back through the record reader; the dump replaces
  // invalid UTF-8 instead of throwing, and a reader failure ends the call before any transaction
  // starts.
  auto record = read_scan_record(scan_record_json(scan).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!record.ok()) return Outcome<Nothing>::failure("Could not save the scan: " + record.error() + ".");
  return merge_into_local_data(
      store, "Could not save the scan",
      [&record](const LocalDataSnapshot& snapshot, const ReadStoredScan&) -> Outcome<LocalDataChange> {
        LocalDataChange change;
        const auto& id = record.value().id;
        // The new id heads the order; stored scans follow in snapshot order until the order holds
        // scans_kept_when_adding ids, and the rest are removed. A stored scan with the new id is
        // skipped, so it is replaced, not doubled: with 50 stored and a new id, 49 are kept and 1
        // removed.
        std::vector<std::string> order{id};
        for (const auto& stored : snapshot.scans) {
          if (stored.id == id) continue;
          if (order.size() < scans_kept_when_adding) {
            order.push_back(stored.id);
          } else {
            change.scans.remove.push_back(stored.id);
          }
        }
        change.scans.put.push_back(record.value());
        change.scans.order = std::move(order);
        change.scans.active_scan_id = id;
        return change;
      });
}

}  // namespace rackward
