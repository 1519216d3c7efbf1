// The scan history of the local data as the model's records, for the command line's comparisons
// and exports, and a scan made from the command line stored as the window stores one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "library_model/library_records.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

// Adding a scan keeps this many, the newest first.
inline constexpr std::size_t scans_kept_when_adding = 50;

struct StoredHistory {
  std::vector<nlohmann::ordered_json> records;  // as stored, in history order
  std::vector<ScanRecord> scans;                // the same, normalised
  std::string active_scan_id;                   // as stored; empty when none is
  // The scan that the window shows first: the stored id's, else the first; nothing when empty.
  [[nodiscard]] std::optional<std::size_t> active_index() const;
};

Outcome<StoredHistory> read_stored_history(LocalDataStore& store);

// The new scan at the head of the history, which then keeps its first 50 scans, and made active;
// one transaction.
Outcome<Nothing> store_new_scan(LocalDataStore& store, const ScanRecord& scan);

}  // namespace rackward
