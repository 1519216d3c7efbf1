// The rebuild_plans table.
#include "local_data/rebuild_plan_cache.hpp"

#include "local_data/json_text.hpp"

namespace rackward {

// Gives an empty optional with no failure both when the store has no tables and when no row
// matches the key; only SQLite failures become failures, worded by failure_text.
Outcome<std::optional<CachedPlan>> read_cached_plan(LocalDataStore& store, std::string_view cache_key) {
  using Read = Outcome<std::optional<CachedPlan>>;
  auto opened = store.connection();
  if (!opened.ok()) return Read::failure(opened.error());
  if (opened.value() == nullptr) return std::optional<CachedPlan>();
  auto entry = opened.value()->prepare("SELECT plan, cached_at FROM rebuild_plans WHERE cache_key = ?1");
  entry.bind(1, cache_key);
  const auto step = entry.step();
  if (step == SqliteStatement::Step::failed) {
    return Read::failure(store.failure_text("Could not read the saved rebuild plan", *entry.failure()));
  }
  if (step == SqliteStatement::Step::done) return std::optional<CachedPlan>();
  return std::optional<CachedPlan>(CachedPlan{std::string(entry.text(0)), std::string(entry.text(1))});
}

std::string cached_plan_json_text(const std::optional<CachedPlan>& entry) {
  if (!entry) return "null";
  // The plan text is inserted as it is, unquoted, so it must already be JSON; cachedAt is quoted.
  // An absent entry gives null.
  std::string json = "{\"plan\":" + entry->plan + ",\"cachedAt\":";
  append_json_string(json, entry->cached_at);
  json += '}';
  return json;
}

Outcome<Nothing> store_cached_plan(LocalDataStore& store, std::string_view cache_key, const CachedPlan& entry) {
  constexpr std::string_view phrase = "Could not save the rebuild plan";
  auto opened = store.connection();
  if (!opened.ok()) return Outcome<Nothing>::failure(opened.error());
  if (opened.value() == nullptr) {
    return Outcome<Nothing>::failure(std::string(phrase) + ": the local data is open for reading only.");
  }
  // INSERT OR REPLACE overwrites a plan stored under the same key, unlike the import, which keeps
  // what the database holds.
  auto write =
      opened.value()->prepare("INSERT OR REPLACE INTO rebuild_plans (cache_key, plan, cached_at) VALUES (?1, ?2, ?3)");
  write.bind(1, cache_key).bind(2, entry.plan).bind(3, entry.cached_at);
  if (auto failure = write.run()) return Outcome<Nothing>::failure(store.failure_text(phrase, *failure));
  return Nothing{};
}

}  // namespace rackward
