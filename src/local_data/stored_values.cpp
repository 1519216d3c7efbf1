// The stored_values table, for the page's own keys.
#include "local_data/stored_values.hpp"

#include <algorithm>

#include "local_data/json_text.hpp"
#include "local_data/local_data_limits.hpp"

namespace rackward {

// An exact, byte-for-byte match against the six keys in page_value_keys.
bool is_page_value_key(std::string_view key) {
  return std::find(page_value_keys.begin(), page_value_keys.end(), key) != page_value_keys.end();
}

// The two sync-state keys get longest_sync_state and every other key gets longest_stored_value.
// Nothing here enforces the limit; it only answers it.
std::size_t longest_value_of(std::string_view key) {
  return key == "rackward-note-sync" || key == "rackward-scan-sync" ? longest_sync_state : longest_stored_value;
}

// Rows whose key is not in page_value_keys are skipped, so other rows in the table never reach the
// page. Every value is written as a JSON string.
Outcome<std::string> read_stored_values(LocalDataStore& store) {
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<std::string>::failure(opened.error());
  // With no connection, the answer is an empty object.
  if (opened.value() == nullptr) return std::string("{}");
  auto values = opened.value()->prepare("SELECT key, value FROM stored_values ORDER BY key");
  std::string json = "{";
  bool first = true;
  for (;;) {
    const auto step = values.step();
    if (step == SqliteStatement::Step::done) break;
    if (step == SqliteStatement::Step::failed) {
      return Outcome<std::string>::failure(store.failure_text("Could not read the settings", *values.failure()));
    }
    // A skipped row leaves first untouched, so comma placement stays correct.
    if (!is_page_value_key(values.text(0))) continue;
    if (!first) json += ',';
    first = false;
    append_json_string(json, values.text(0));
    json += ':';
    append_json_string(json, values.text(1));
  }
  json += '}';
  return json;
}

// Neither the key nor the value's length is checked here. A delete that matches no row still
// succeeds.
Outcome<Nothing> write_stored_value(LocalDataStore& store, std::string_view key,
                                    const std::optional<std::string>& value) {
  constexpr std::string_view phrase = "Could not save the setting";
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<Nothing>::failure(opened.error());
  if (opened.value() == nullptr) {
    return Outcome<Nothing>::failure(std::string(phrase) + ": the local data is open for reading only.");
  }
  // Only the insert has a second parameter, so ?2 is bound only when a value is given.
  auto write = value ? opened.value()->prepare("INSERT OR REPLACE INTO stored_values (key, value) VALUES (?1, ?2)")
                     : opened.value()->prepare("DELETE FROM stored_values WHERE key = ?1");
  write.bind(1, key);
  if (value) write.bind(2, *value);
  if (auto failure = write.run()) return Outcome<Nothing>::failure(store.failure_text(phrase, *failure));
  return Nothing{};
}

}  // namespace rackward
