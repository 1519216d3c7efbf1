// The notes and note_times tables.
#include "local_data/stored_notes.hpp"

#include "local_data/json_text.hpp"
#include "local_data/local_data_limits.hpp"

namespace rackward {
namespace {

// Prefix handed to store.failure_text when reading either table fails; save_phrase below plays the
// same part for writes.
constexpr std::string_view read_phrase = "Could not read the notes";
constexpr std::string_view save_phrase = "Could not save the notes";

// Steps once and reads column 0, so the query must answer exactly one row. It is used only while
// saving, hence save_phrase. A step that answers done without a recorded failure reports a default
// SqliteFailure.
Outcome<std::int64_t> count_rows(LocalDataStore& store, SqliteConnection& connection, const char* sql) {
  auto count = connection.prepare(sql);
  if (count.step() != SqliteStatement::Step::row) {
    return Outcome<std::int64_t>::failure(store.failure_text(save_phrase, count.failure().value_or(SqliteFailure{})));
  }
  return count.integer(0);
}

}  // namespace

// Builds the JSON text by hand, with each map's keys in note_key order. A failed step in either
// query fails the whole read, and the partial text is dropped.
Outcome<std::string> read_notes(LocalDataStore& store) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<std::string>::failure(opened.error());
  // With no connection, the answer has the same shape as a store whose tables are empty.
  if (opened.value() == nullptr) return std::string(R"({"notes":{},"noteUpdatedAt":{}})");
  auto& connection = *opened.value();

  std::string json = "{\"notes\":{";
  auto notes = connection.prepare("SELECT note_key, text_value, json_value FROM notes ORDER BY note_key");
  // first is true only on the first pass, so a comma goes before every entry but the first.
  for (bool first = true;; first = false) {
    const auto step = notes.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) {
      return Outcome<std::string>::failure(store.failure_text(read_phrase, *notes.failure()));
    }
    if (!first) json += ',';
    append_json_string(json, notes.text(0));
    json += ':';
    // A null text_value marks an entry saved in JSON form. Its json_value is already JSON text, so
    // it goes in unquoted. Example: a stored object {"a":1} comes out as is, while the text abc
    // comes out as "abc".
    if (notes.is_null(1)) {
      json += notes.text(2);
    } else {
      append_json_string(json, notes.text(1));
    }
  }
  json += "},\"noteUpdatedAt\":{";
  auto times = connection.prepare("SELECT note_key, updated_at FROM note_times ORDER BY note_key");
  for (bool first = true;; first = false) {
    const auto step = times.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) {
      return Outcome<std::string>::failure(store.failure_text(read_phrase, *times.failure()));
    }
    if (!first) json += ',';
    append_json_string(json, times.text(0));
    json += ':';
    append_json_string(json, times.text(1));
  }
  json += "}}";
  return json;
}

// Works in order: removals, then puts, then times, then the row limits. A key that is both removed
// and put therefore ends up stored. Each statement is prepared once and reused per entry. The
// first failure stops the work, and nothing here rolls back: the caller's transaction must do
// that.
std::optional<std::string> apply_notes_change(LocalDataStore& store, SqliteConnection& connection,
                                              const NotesChange& change) {
  const auto fail = [&store](const SqliteFailure& failure) { return store.failure_text(save_phrase, failure); };
  auto remove = connection.prepare("DELETE FROM notes WHERE note_key = ?1");
  for (const auto& key : change.remove) {
    // Each reset clears the previous run so the same prepared statement can run again for the next
    // key.
    remove.reset();
    remove.bind(1, key);
    if (auto failure = remove.run()) return fail(*failure);
  }
  auto put = connection.prepare("INSERT OR REPLACE INTO notes (note_key, text_value, json_value) VALUES (?1, ?2, ?3)");
  for (const auto& entry : change.put) {
    put.reset();
    put.bind(1, entry.key);
    // Exactly one of text_value and json_value is non-null; read_notes relies on this to tell the
    // two forms apart.
    if (entry.form == StoredNoteEntry::Form::text) {
      put.bind(2, entry.value).bind_null(3);
    } else {
      put.bind_null(2).bind(3, entry.value);
    }
    if (auto failure = put.run()) return fail(*failure);
  }
  auto time = connection.prepare("INSERT OR REPLACE INTO note_times (note_key, updated_at) VALUES (?1, ?2)");
  // Removal touches only notes, so the time of a removed key stays unless the change replaces it.
  for (const auto& [key, updated_at] : change.times) {
    time.reset();
    time.bind(1, key).bind(2, updated_at);
    if (auto failure = time.run()) return fail(*failure);
  }

  // Counts run after the writes, so they include the rows already stored. Each table is held to
  // most_stored_notes on its own. Example: with 10 rows allowed, an 11th key in either table fails
  // the change.
  for (const auto* table : {"SELECT count(*) FROM notes", "SELECT count(*) FROM note_times"}) {
    const auto count = count_rows(store, connection, table);
    if (!count.ok()) return count.error();
    if (static_cast<std::size_t>(count.value()) > most_stored_notes) {
      return std::string(save_phrase) + ": there would be " + std::to_string(count.value()) +
             " note keys, and there may be " + std::to_string(most_stored_notes) + " at most.";
    }
  }
  return std::nullopt;
}

Outcome<Nothing> change_notes(LocalDataStore& store, const NotesChange& change) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<Nothing>::failure(opened.error());
  // A null connection cannot take writes, so the change is refused before any transaction begins.
  if (opened.value() == nullptr) {
    return Outcome<Nothing>::failure(std::string(save_phrase) + ": the local data is open for reading only.");
  }
  auto& connection = *opened.value();
  // Every early return below leaves the transaction uncommitted, so its destructor rolls back.
  // Both tables then stay as they were.
  SqliteTransaction transaction(connection);
  if (transaction.begin_failure()) {
    return Outcome<Nothing>::failure(store.failure_text(save_phrase, *transaction.begin_failure()));
  }
  if (auto failure = apply_notes_change(store, connection, change)) return Outcome<Nothing>::failure(*failure);
  if (auto failure = transaction.commit()) return Outcome<Nothing>::failure(store.failure_text(save_phrase, *failure));
  return Nothing{};
}

}  // namespace rackward
