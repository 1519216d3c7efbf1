// The one-time import and the mark it leaves.
#include "local_data/local_storage_import.hpp"

#include <chrono>

#include "local_data/json_text.hpp"
#include "local_data/local_data_limits.hpp"
#include "local_data/scan_history.hpp"
#include "local_data/utc_time.hpp"

namespace rackward {
namespace {

// Every import failure starts with this phrase; it also goes to failure_text, which adds its own
// wording for damage and for a file kept busy.
constexpr std::string_view import_phrase = "Could not import the data of the earlier version";
// The name of the row in local_data_marks whose presence means an import was already made;
// read_mark looks for it and write_import writes it last.
constexpr std::string_view imported_mark = "local-storage-imported";

// Runs one statement per item and counts the rows it wrote.
template <typename Items, typename Bind>
SqliteStatus insert_each(SqliteConnection& connection, const char* sql, const Items& items, Bind bind,
                         std::int64_t& written) {
  auto statement = connection.prepare(sql);
  for (const auto& item : items) {
    // Resetting before binding lets the one prepared statement run again for each item instead of
    // being prepared once per row.
    statement.reset();
    bind(statement, item);
    if (auto failure = statement.run()) return failure;
    // changes() is the number of rows the last run wrote, so with INSERT OR IGNORE an item whose
    // key the table already holds adds 0; importing three scans of which one is stored adds 2. The
    // loop stops at the first failure and returns it.
    written += connection.changes();
  }
  return std::nullopt;
}

// Returns the earlier import's time, an empty optional when no mark row exists, or a failure with
// the out parameter set to SQLite's failure so the caller can hand it to failure_text.
Outcome<std::optional<std::string>> read_mark(SqliteConnection& connection, SqliteStatus& failure) {
  auto mark = connection.prepare("SELECT marked_at FROM local_data_marks WHERE name = ?1");
  mark.bind(1, imported_mark);
  const auto step = mark.step();
  if (step == SqliteStatement::Step::failed) {
    failure = mark.failure();
    return Outcome<std::optional<std::string>>::failure(failure->description);
  }
  // No row: nothing was marked yet, which is not a failure.
  if (step == SqliteStatement::Step::done) return std::optional<std::string>();
  return std::optional<std::string>(std::string(mark.text(0)));
}

// Inserts each kind of data in turn, adding the rows written to the report's counts, and returns
// the first failure; the mark goes in only after every insert has run.
SqliteStatus write_import(SqliteConnection& connection, const LocalStorageImport& data,
                          LocalStorageImportReport& report) {
  // Scans the database lacks go after the ones it holds, in the order they came.
  if (auto failure = insert_each(
          connection,
          "INSERT OR IGNORE INTO scans (id, position, scanned_at, machine_name, platform, machine_id, plugin_count, "
          "record, record_bytes) VALUES (?1, (SELECT coalesce(max(position), -1) + 1 FROM scans), ?2, ?3, ?4, ?5, ?6, "
          "?7, length(CAST(?7 AS BLOB)))",
          data.history,
          [](SqliteStatement& statement, const StoredScan& scan) {
            // Position comes from max(position) + 1, worked out for each row as it is inserted, so
            // imported scans follow the held ones in order: with positions 0 to 4 held, the first
            // gets 5, the next 6; an empty table gives -1 + 1 = 0.
            statement.bind(1, scan.id)
                .bind(2, scan.scanned_at)
                .bind(3, scan.machine_name)
                .bind(4, scan.platform)
                .bind(5, scan.machine_id)
                .bind(6, scan.plugin_count)
                .bind(7, scan.record);
          },
          report.scans)) {
    return failure;
  }
  // The active id's row is counted here and not in the report, which has no field for it.
  std::int64_t active_written = 0;
  // An empty id means none, so nothing is written; an active id the database already holds is
  // kept.
  if (!data.active_scan_id.empty()) {
    const std::vector<std::pair<std::string_view, std::string_view>> active{{active_scan_id_key, data.active_scan_id}};
    if (auto failure = insert_each(
            connection, "INSERT OR IGNORE INTO stored_values (key, value) VALUES (?1, ?2)", active,
            [](SqliteStatement& statement, const auto& pair) { statement.bind(1, pair.first).bind(2, pair.second); },
            active_written)) {
      return failure;
    }
  }
  if (auto failure = insert_each(
          connection, "INSERT OR IGNORE INTO notes (note_key, text_value, json_value) VALUES (?1, ?2, ?3)", data.notes,
          [](SqliteStatement& statement, const StoredNoteEntry& entry) {
            statement.bind(1, entry.key);
            // Text notes fill text_value and leave json_value NULL, other forms the reverse, so
            // one column of the two holds the value.
            if (entry.form == StoredNoteEntry::Form::text) {
              statement.bind(2, entry.value).bind_null(3);
            } else {
              statement.bind_null(2).bind(3, entry.value);
            }
          },
          report.notes)) {
    return failure;
  }
  const auto bind_pair = [](SqliteStatement& statement, const std::pair<std::string, std::string>& pair) {
    statement.bind(1, pair.first).bind(2, pair.second);
  };
  if (auto failure = insert_each(connection, "INSERT OR IGNORE INTO note_times (note_key, updated_at) VALUES (?1, ?2)",
                                 data.note_times, bind_pair, report.note_times)) {
    return failure;
  }
  // These share stored_values with the active scan id written above; any key already there keeps
  // its stored text.
  if (auto failure = insert_each(connection, "INSERT OR IGNORE INTO stored_values (key, value) VALUES (?1, ?2)",
                                 data.values, bind_pair, report.values)) {
    return failure;
  }
  if (auto failure = insert_each(
          connection, "INSERT OR IGNORE INTO rebuild_plans (cache_key, plan, cached_at) VALUES (?1, ?2, ?3)",
          data.rebuild_plans,
          [](SqliteStatement& statement, const std::pair<std::string, CachedPlan>& entry) {
            statement.bind(1, entry.first).bind(2, entry.second.plan).bind(3, entry.second.cached_at);
          },
          report.rebuild_plans)) {
    return failure;
  }
  // Written with this import's own time, so a later read_mark finds it and the next import writes
  // nothing.
  auto mark = connection.prepare("INSERT INTO local_data_marks (name, marked_at) VALUES (?1, ?2)");
  mark.bind(1, imported_mark).bind(2, report.imported_at);
  return mark.run();
}

}  // namespace

// Reads the mark and writes the data inside one transaction, so the check and the writes it leads
// to belong together; counts are checked against the limits before committing.
Outcome<LocalStorageImportReport> import_local_storage(LocalDataStore& store, const LocalStorageImport& data) {
  using Imported = Outcome<LocalStorageImportReport>;
  auto opened = store.connection();
  if (!opened.ok()) return Imported::failure(opened.error());
  // A null connection has no tables to write into; the text given puts it down to read-only
  // access.
  if (opened.value() == nullptr) {
    return Imported::failure(std::string(import_phrase) + ": the local data is open for reading only.");
  }
  auto& connection = *opened.value();
  const auto fail = [&store](const SqliteFailure& failure) {
    return Imported::failure(store.failure_text(import_phrase, failure));
  };

  SqliteTransaction transaction(connection);
  if (transaction.begin_failure()) return fail(*transaction.begin_failure());
  SqliteStatus failure;
  const auto mark = read_mark(connection, failure);
  if (!mark.ok()) return fail(*failure);
  LocalStorageImportReport report;
  // Already imported: imported stays false, every count stays 0, and imported_at is the earlier
  // time; the transaction is not committed.
  if (mark.value()) {
    report.imported_at = *mark.value();
    return report;
  }
  report.imported = true;
  report.imported_at = utc_time_text(std::chrono::system_clock::now());
  if (auto written = write_import(connection, data, report)) return fail(*written);

  // Counted after the inserts, so the totals include rows the database held before; one query
  // gives both counts as columns 0 and 1.
  auto count = connection.prepare("SELECT (SELECT count(*) FROM scans), (SELECT count(*) FROM notes)");
  // A failed step with no failure recorded falls back to a default SqliteFailure.
  if (count.step() != SqliteStatement::Step::row) return fail(count.failure().value_or(SqliteFailure{}));
  // Too many rows: the failure returns before commit, so neither the rows nor the mark are
  // committed.
  if (static_cast<std::size_t>(count.integer(0)) > most_stored_scans ||
      static_cast<std::size_t>(count.integer(1)) > most_stored_notes) {
    return Imported::failure(std::string(import_phrase) + ": it would make " + std::to_string(count.integer(0)) +
                             " scans and " + std::to_string(count.integer(1)) + " notes, more than the " +
                             std::to_string(most_stored_scans) + " scans and " + std::to_string(most_stored_notes) +
                             " notes that are kept at most.");
  }
  if (auto committed = transaction.commit()) return fail(*committed);
  return report;
}

// Counts are written as bare integers; imported_at goes through append_json_string so it is quoted
// and escaped.
std::string import_report_json_text(const LocalStorageImportReport& report) {
  std::string json = std::string("{\"imported\":") + (report.imported ? "true" : "false") + ",\"importedAt\":";
  append_json_string(json, report.imported_at);
  json += ",\"scans\":" + std::to_string(report.scans) + ",\"notes\":" + std::to_string(report.notes) +
          ",\"noteTimes\":" + std::to_string(report.note_times) + ",\"values\":" + std::to_string(report.values) +
          ",\"rebuildPlans\":" + std::to_string(report.rebuild_plans) + "}";
  return json;
}

// File and notice are filled in even when no connection exists; with a null connection
// local_storage_imported stays false.
Outcome<LocalDataStatus> read_local_data_status(LocalDataStore& store) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<LocalDataStatus>::failure(opened.error());
  LocalDataStatus status;
  status.file = store.file().value_or(std::filesystem::path()).string();
  status.notice = store.notice();
  if (opened.value() == nullptr) return status;
  SqliteStatus failure;
  const auto mark = read_mark(*opened.value(), failure);
  if (!mark.ok()) {
    return Outcome<LocalDataStatus>::failure(store.failure_text("Could not read the local data", *failure));
  }
  status.local_storage_imported = mark.value().has_value();
  return status;
}

std::string local_data_status_json_text(const LocalDataStatus& status) {
  std::string json = "{\"file\":";
  append_json_string(json, status.file);
  json +=
      std::string(",\"localStorageImported\":") + (status.local_storage_imported ? "true" : "false") + ",\"notice\":";
  append_json_string(json, status.notice);
  json += '}';
  return json;
}

}  // namespace rackward
