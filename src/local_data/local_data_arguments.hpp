// Decoding the local data commands' arguments: each decoder takes one argument's JSON value and
// gives the record, or the detail of what is wrong with it, which the command table words as the
// call's rejection. Sizes and counts are bounded here (local_data_limits.hpp).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/outcome.hpp"
#include "local_data/rebuild_plan_cache.hpp"
#include "local_data/scan_record.hpp"
#include "local_data/stored_notes.hpp"

namespace rackward {

enum class Repeats { allowed, refused };

// A text of at most longest bytes.
Outcome<std::string> decode_bounded_text(const nlohmann::json& value, std::size_t longest);
// A list of texts, each at most longest bytes.
Outcome<std::vector<std::string>> decode_text_list(const nlohmann::json& value, std::size_t most_items,
                                                   std::size_t longest, Repeats repeats);
// A list of scan records, each the JSON text of one record, no id twice.
Outcome<std::vector<StoredScan>> decode_scan_records(const nlohmann::json& value);
// An object of note entries: each a text, or any other JSON value.
Outcome<std::vector<StoredNoteEntry>> decode_note_entries(const nlohmann::json& value);
// An object whose members are all texts.
Outcome<TextPairs> decode_text_map(const nlohmann::json& value, std::size_t most_members, std::size_t longest_key,
                                   std::size_t longest_text);
// The page's small values: an object of texts under the page value keys (stored_values.hpp).
Outcome<TextPairs> decode_page_values(const nlohmann::json& value);
// A plan as JSON text: valid JSON of a bounded size and depth.
Outcome<std::string> decode_plan_text(const nlohmann::json& value);
// Cache key to {"plan": JSON text, "cachedAt": time}.
Outcome<std::vector<std::pair<std::string, CachedPlan>>> decode_rebuild_plans(const nlohmann::json& value);

}  // namespace rackward
