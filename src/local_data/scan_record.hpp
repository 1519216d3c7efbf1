// A scan as the local database keeps it: the model's record as JSON text, as the page wrote it,
// with the few values beside it that lookup and listing need.
#pragma once

#include <cstdint>
#include <string>

#include "common/outcome.hpp"

namespace rackward {

struct StoredScan {
  std::string id;
  std::string scanned_at;
  std::string machine_name;
  std::string platform;
  std::string machine_id;  // empty when the record has none
  std::int64_t plugin_count = 0;
  std::string record;
};

// Reads the values beside the record from its JSON text without building the document: the record
// must be a JSON object with a non-empty text `id`; `scannedAt`, `machineName`, `platform` and
// `machineId` are taken when they are texts, and `plugins` is counted when it is a list. A member
// given twice counts by its last value, as the page's own reader takes it. The failure says what
// is wrong with the text.
Outcome<StoredScan> read_scan_record(std::string record);

}  // namespace rackward
