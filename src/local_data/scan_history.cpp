// The scans table and the active id.
#include "local_data/scan_history.hpp"

#include <unordered_set>

#include "local_data/json_text.hpp"
#include "local_data/local_data_limits.hpp"

namespace rackward {
namespace {

// Each failure text starts with one of these phrases; store.failure_text joins it with the SQLite
// failure.
constexpr std::string_view read_phrase = "Could not read the scan history";
constexpr std::string_view save_phrase = "Could not save the scan history";

// Uses the failure the statement noted; a step that ended without a row but noted no failure still
// fails, with a default-constructed SqliteFailure.
template <typename T>
Outcome<T> failed(LocalDataStore& store, std::string_view phrase, const SqliteStatement& statement) {
  return Outcome<T>::failure(store.failure_text(phrase, statement.failure().value_or(SqliteFailure{})));
}

template <typename T>
Outcome<T> failed(LocalDataStore& store, std::string_view phrase, const SqliteFailure& failure) {
  return Outcome<T>::failure(store.failure_text(phrase, failure));
}

// count(*) always answers one row, so anything else means the prepare or the step failed.
Outcome<std::int64_t> count_scans(LocalDataStore& store, SqliteConnection& connection, std::string_view phrase) {
  auto count = connection.prepare("SELECT count(*) FROM scans");
  if (count.step() != SqliteStatement::Step::row) return failed<std::int64_t>(store, phrase, count);
  return count.integer(0);
}

// Each scan is first tried as an UPDATE by id and only inserted when that changed no row; the
// first SQLite failure ends the loop and is returned.
SqliteStatus put_scans(SqliteConnection& connection, const std::vector<StoredScan>& scans) {
  auto replace = connection.prepare(
      "UPDATE scans SET scanned_at = ?2, machine_name = ?3, platform = ?4, machine_id = ?5, plugin_count = ?6, "
      "record = ?7, record_bytes = length(CAST(?7 AS BLOB)) WHERE id = ?1");
  // A new row takes one below the lowest position, or 0 in an empty table (coalesce(NULL, 1) - 1);
  // positions may go negative, since only their order counts. For put [A, B] over positions 0 to
  // 4, B is inserted at -1 and then A at -2, so A heads the history.
  auto insert = connection.prepare(
      "INSERT INTO scans (id, position, scanned_at, machine_name, platform, machine_id, plugin_count, record, "
      "record_bytes) VALUES (?1, (SELECT coalesce(min(position), 1) - 1 FROM scans), ?2, ?3, ?4, ?5, ?6, ?7, "
      "length(CAST(?7 AS BLOB)))");
  // From the last to the first, so that the first new scan ends at the very head.
  for (auto scan = scans.rbegin(); scan != scans.rend(); ++scan) {
    for (auto* statement : {&replace, &insert}) {
      // reset also clears the bindings, so all seven parameters are bound again for each
      // statement; record_bytes is worked out in SQL as the byte length of ?7.
      statement->reset();
      statement->bind(1, scan->id)
          .bind(2, scan->scanned_at)
          .bind(3, scan->machine_name)
          .bind(4, scan->platform)
          .bind(5, scan->machine_id)
          .bind(6, scan->plugin_count)
          .bind(7, scan->record);
      if (auto failure = statement->run()) return failure;
      // changes() counts the rows the last statement touched, so a hit on the UPDATE skips the
      // INSERT.
      if (connection.changes() > 0) break;
    }
  }
  return std::nullopt;
}

}  // namespace

// A null connection answers as an empty history: no stored id, no record, a count of 0.
Outcome<ActiveScan> read_active_scan(LocalDataStore& store) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<ActiveScan>::failure(opened.error());
  ActiveScan active;
  if (opened.value() == nullptr) return active;
  auto& connection = *opened.value();

  auto stored_id = connection.prepare("SELECT value FROM stored_values WHERE key = ?1");
  stored_id.bind(1, active_scan_id_key);
  // No row leaves the stored id empty; the by_id lookup below then matches nothing and the first
  // scan is taken.
  const auto step = stored_id.step();
  if (step == SqliteStatement::Step::failed) return failed<ActiveScan>(store, read_phrase, stored_id);
  if (step == SqliteStatement::Step::row) active.stored_active_scan_id = stored_id.text(0);

  // The stored id's scan when there is one, else the first of the history.
  auto by_id = connection.prepare("SELECT record FROM scans WHERE id = ?1");
  by_id.bind(1, active.stored_active_scan_id);
  auto first = connection.prepare("SELECT record FROM scans ORDER BY position LIMIT 1");
  // Each statement is stepped once and the first that answers a row supplies the record; no row
  // from either leaves the record empty, as for an empty history.
  for (auto* record : {&by_id, &first}) {
    const auto found = record->step();
    if (found == SqliteStatement::Step::failed) return failed<ActiveScan>(store, read_phrase, *record);
    if (found == SqliteStatement::Step::row) {
      active.record = std::string(record->text(0));
      break;
    }
  }

  const auto count = count_scans(store, connection, read_phrase);
  if (!count.ok()) return Outcome<ActiveScan>::failure(count.error());
  active.scan_count = count.value();
  return active;
}

// The record is already JSON text and goes in unchanged; only the id is escaped as a JSON string.
std::string active_scan_json_text(const ActiveScan& active) {
  std::string json = "{\"activeScanId\":";
  append_json_string(json, active.stored_active_scan_id);
  json += ",\"scan\":";
  json += active.record ? *active.record : "null";
  json += ",\"scanCount\":" + std::to_string(active.scan_count) + "}";
  return json;
}

Outcome<std::string> read_scan_history(LocalDataStore& store, std::string_view except_scan_id) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<std::string>::failure(opened.error());
  if (opened.value() == nullptr) return std::string("[]");
  auto& connection = *opened.value();

  // The answer's length first, so that it is built without being copied again as it grows.
  auto size = connection.prepare("SELECT coalesce(sum(record_bytes), 0) + count(*) + 2 FROM scans");
  // The reserve is one comma per row plus the two brackets, exact when no record is excepted:
  // records of 100, 200 and 300 bytes reserve 605, and the array needs 604.
  if (size.step() != SqliteStatement::Step::row) return failed<std::string>(store, read_phrase, size);
  std::string json;
  json.reserve(static_cast<std::size_t>(size.integer(0)));
  // The excepted scan comes back as NULL, so its text is not copied, yet its slot keeps the array
  // aligned with history order.
  auto records = connection.prepare("SELECT CASE WHEN id = ?1 THEN NULL ELSE record END FROM scans ORDER BY position");
  records.bind(1, except_scan_id);
  json += '[';
  bool first = true;
  for (;;) {
    const auto step = records.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) return failed<std::string>(store, read_phrase, records);
    if (!first) json += ',';
    first = false;
    if (records.is_null(0)) {
      json += "null";
    } else {
      json += records.text(0);
    }
  }
  json += ']';
  return json;
}

// Ids are looked up one by one with one reused statement, so an id given twice yields its record
// twice. With ids [a, x] where x is not stored, the answer is [record of a, null].
Outcome<std::string> read_scans(LocalDataStore& store, const std::vector<std::string>& ids) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<std::string>::failure(opened.error());
  std::string json = "[";
  if (opened.value() == nullptr) {
    // Without a connection every id answers null, so the array still has one element per id.
    for (std::size_t index = 0; index < ids.size(); ++index) json += index == 0 ? "null" : ",null";
    return json + "]";
  }
  auto record = opened.value()->prepare("SELECT record FROM scans WHERE id = ?1");
  for (std::size_t index = 0; index < ids.size(); ++index) {
    record.reset();
    record.bind(1, ids[index]);
    const auto step = record.step();
    if (step == SqliteStatement::Step::failed) return failed<std::string>(store, read_phrase, record);
    if (index > 0) json += ',';
    if (step == SqliteStatement::Step::row) {
      json += record.text(0);
    } else {
      json += "null";
    }
  }
  json += ']';
  return json;
}

// The order of steps matters: removal runs before put, so a scan both removed and put is inserted
// afresh at the head; the limit is checked only after put; and each early return leaves the
// earlier writes for the caller's transaction to roll back.
std::optional<std::string> apply_scan_history_change(LocalDataStore& store, SqliteConnection& connection,
                                                     const ScanHistoryChange& change) {
  const auto fail = [&store](const SqliteFailure& failure) { return store.failure_text(save_phrase, failure); };
  auto remove = connection.prepare("DELETE FROM scans WHERE id = ?1");
  for (const auto& id : change.remove) {
    remove.reset();
    remove.bind(1, id);
    if (auto failure = remove.run()) return fail(*failure);
  }
  if (auto failure = put_scans(connection, change.put)) return fail(*failure);

  const auto count = count_scans(store, connection, save_phrase);
  if (!count.ok()) return count.error();
  // The limit holds on the history after removal and put, so one change may remove old scans to
  // make room for new ones.
  if (static_cast<std::size_t>(count.value()) > most_stored_scans) {
    return std::string(save_phrase) + ": the history would hold " + std::to_string(count.value()) +
           " scans, and it holds " + std::to_string(most_stored_scans) + " at most.";
  }

  // The given ids take positions 0, 1, 2 and so on; an id with no row changes nothing and fails
  // the change. The size check after the loop catches an order naming fewer scans: with three
  // stored and order [a, b], both are placed, but 2 differs from 3.
  if (change.order) {
    auto place = connection.prepare("UPDATE scans SET position = ?2 WHERE id = ?1");
    std::int64_t position = 0;
    for (const auto& id : *change.order) {
      place.reset();
      place.bind(1, id).bind(2, position++);
      if (auto failure = place.run()) return fail(*failure);
      if (connection.changes() == 0) {
        return std::string(save_phrase) + ": the order names the scan " + id + ", which the history does not hold.";
      }
    }
    if (static_cast<std::size_t>(count.value()) != change.order->size()) {
      return std::string(save_phrase) + ": the order names " + std::to_string(change.order->size()) +
             " scans, but the history holds " + std::to_string(count.value()) + ".";
    }
  }

  if (change.active_scan_id) {
    // An empty id removes the key and anything else replaces its value; only the INSERT has a
    // second parameter to bind.
    auto active = change.active_scan_id->empty()
                      ? connection.prepare("DELETE FROM stored_values WHERE key = ?1")
                      : connection.prepare("INSERT OR REPLACE INTO stored_values (key, value) VALUES (?1, ?2)");
    active.bind(1, active_scan_id_key);
    if (!change.active_scan_id->empty()) active.bind(2, *change.active_scan_id);
    if (auto failure = active.run()) return fail(*failure);
  }
  return std::nullopt;
}

Outcome<Nothing> change_scan_history(LocalDataStore& store, const ScanHistoryChange& change) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<Nothing>::failure(opened.error());
  // A null connection means the local data is open only for reading, so a change fails at once.
  if (opened.value() == nullptr)
    return Outcome<Nothing>::failure(std::string(save_phrase) + ": the local data is open for reading only.");
  auto& connection = *opened.value();

  // Any return before commit leaves the transaction open, and its destructor rolls it back, so a
  // change is written whole or not at all.
  SqliteTransaction transaction(connection);
  if (transaction.begin_failure()) return failed<Nothing>(store, save_phrase, *transaction.begin_failure());
  if (auto failure = apply_scan_history_change(store, connection, change)) return Outcome<Nothing>::failure(*failure);
  if (auto failure = transaction.commit()) return failed<Nothing>(store, save_phrase, *failure);
  return Nothing{};
}

Outcome<std::vector<StoredScanSummary>> list_stored_scans(LocalDataStore& store) {
  using Listing = Outcome<std::vector<StoredScanSummary>>;
  auto opened = store.connection();
  if (!opened.ok()) return Listing::failure(opened.error());
  std::vector<StoredScanSummary> scans;
  if (opened.value() == nullptr) return scans;
  auto rows = opened.value()->prepare(
      "SELECT id, scanned_at, machine_name, platform, machine_id, plugin_count FROM scans ORDER BY position");
  for (;;) {
    const auto step = rows.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) return failed<std::vector<StoredScanSummary>>(store, read_phrase, rows);
    scans.push_back({std::string(rows.text(0)), std::string(rows.text(1)), std::string(rows.text(2)),
                     std::string(rows.text(3)), std::string(rows.text(4)), rows.integer(5)});
  }
  return scans;
}

std::string scan_summaries_json_text(const std::vector<StoredScanSummary>& scans) {
  std::string json = "[";
  for (const auto& scan : scans) {
    // Anything past the opening bracket means an earlier element, so a comma goes first.
    if (json.size() > 1) json += ',';
    json += "{\"id\":";
    append_json_string(json, scan.id);
    json += ",\"scannedAt\":";
    append_json_string(json, scan.scanned_at);
    json += ",\"machineName\":";
    append_json_string(json, scan.machine_name);
    json += ",\"platform\":";
    append_json_string(json, scan.platform);
    json += ",\"machineId\":";
    append_json_string(json, scan.machine_id);
    json += ",\"pluginCount\":" + std::to_string(scan.plugin_count) + "}";
  }
  return json + "]";
}

}  // namespace rackward
