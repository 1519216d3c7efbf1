// The Reinstall Wizard's plan cache in the local database: one row per cache key, holding the plan
// as the page gave it (JSON text) and the time it was stored. Plans never expire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

struct CachedPlan {
  std::string plan;  // JSON text
  std::string cached_at;
};

Outcome<std::optional<CachedPlan>> read_cached_plan(LocalDataStore& store, std::string_view cache_key);
// {"plan": plan, "cachedAt": time}, or null for none: the entry as the page's cache holds it.
std::string cached_plan_json_text(const std::optional<CachedPlan>& entry);

Outcome<Nothing> store_cached_plan(LocalDataStore& store, std::string_view cache_key, const CachedPlan& entry);

}  // namespace rackward
