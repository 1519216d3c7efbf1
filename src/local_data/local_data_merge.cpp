// The merge's transaction.
#include "local_data/local_data_merge.hpp"

namespace rackward {
namespace {

// Every row of a query of two texts.
std::optional<SqliteFailure> read_pairs(SqliteConnection& connection, std::string_view sql, TextPairs& pairs) {
  // Rows are appended, so whatever pairs already holds is kept. A failed step without a recorded
  // failure reports a default SqliteFailure.
  auto rows = connection.prepare(sql);
  for (;;) {
    const auto step = rows.step();
    if (step == SqliteStatement::Step::done) return std::nullopt;
    if (step == SqliteStatement::Step::failed) return rows.failure().value_or(SqliteFailure{});
    pairs.emplace_back(std::string(rows.text(0)), std::string(rows.text(1)));
  }
}

}  // namespace

Outcome<Nothing> merge_into_local_data(LocalDataStore& store, std::string_view phrase, const LocalDataMerge& merge) {
  using Result = Outcome<Nothing>;
  auto opened = store.connection();
  if (!opened.ok()) return Result::failure(opened.error());
  // A null connection means read-only access, and the call fails before any transaction starts.
  if (opened.value() == nullptr)
    return Result::failure(std::string(phrase) + ": the local data is open for reading only.");
  auto& connection = *opened.value();
  const auto fail = [&](const SqliteFailure& failure) { return Result::failure(store.failure_text(phrase, failure)); };

  // Reads happen after the transaction begins, so the snapshot and the writes see one state of the
  // file. Every early return below happens before the commit.
  SqliteTransaction transaction(connection);
  if (transaction.begin_failure()) return fail(*transaction.begin_failure());

  LocalDataSnapshot snapshot;
  // Summaries come in position order, which is history order. Full records are left to read_record
  // on demand.
  auto scans = connection.prepare(
      "SELECT id, scanned_at, machine_name, platform, machine_id, plugin_count FROM scans ORDER BY position");
  for (;;) {
    const auto step = scans.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) return fail(scans.failure().value_or(SqliteFailure{}));
    snapshot.scans.push_back({std::string(scans.text(0)), std::string(scans.text(1)), std::string(scans.text(2)),
                              std::string(scans.text(3)), std::string(scans.text(4)), scans.integer(5)});
  }
  auto active = connection.prepare("SELECT value FROM stored_values WHERE key = ?1");
  active.bind(1, active_scan_id_key);
  const auto active_step = active.step();
  if (active_step == SqliteStatement::Step::failed) return fail(active.failure().value_or(SqliteFailure{}));
  // With no stored row, active_scan_id stays empty.
  if (active_step == SqliteStatement::Step::row) snapshot.active_scan_id = active.text(0);
  if (auto failure = read_pairs(connection, "SELECT note_key, updated_at FROM note_times ORDER BY note_key",
                                snapshot.note_times)) {
    return fail(*failure);
  }
  TextPairs keys;
  // read_pairs needs two columns, so a constant '' stands in for the second, and it is dropped
  // below.
  if (auto failure = read_pairs(connection, "SELECT note_key, '' FROM notes ORDER BY note_key", keys)) {
    return fail(*failure);
  }
  for (auto& [key, unused] : keys) snapshot.note_keys.push_back(std::move(key));

  // The statement is prepared once, then reset and rebound for each id. The lambda captures it by
  // reference, so it is usable only while merge runs.
  auto record = connection.prepare("SELECT record FROM scans WHERE id = ?1");
  const ReadStoredScan read_record = [&](std::string_view id) -> Outcome<std::optional<std::string>> {
    record.reset();
    record.bind(1, id);
    const auto step = record.step();
    if (step == SqliteStatement::Step::failed) {
      return Outcome<std::optional<std::string>>::failure(
          store.failure_text(phrase, record.failure().value_or(SqliteFailure{})));
    }
    if (step == SqliteStatement::Step::done) return std::optional<std::string>();
    return std::optional<std::string>(std::string(record.text(0)));
  };

  const auto change = merge(snapshot, read_record);
  // The merge's failure text is returned as is, without phrase. Scans are applied before notes,
  // and the commit comes only after both succeed.
  if (!change.ok()) return Result::failure(change.error());
  if (auto failure = apply_scan_history_change(store, connection, change.value().scans))
    return Result::failure(*failure);
  if (auto failure = apply_notes_change(store, connection, change.value().notes)) return Result::failure(*failure);
  if (auto failure = transaction.commit()) return fail(*failure);
  return Nothing{};
}

}  // namespace rackward
