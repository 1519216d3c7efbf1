// The local data commands' argument decoders.
#include "local_data/local_data_arguments.hpp"

#include <unordered_set>

#include "common/json_depth.hpp"
#include "local_data/local_data_limits.hpp"
#include "local_data/stored_values.hpp"

namespace rackward {
namespace {

// The JSON type's name, such as "string" or "null", is used in the failure texts.
std::string found(const nlohmann::json& value) {
  return std::string(value.type_name());
}

std::string too_long(std::size_t longest) {
  return "longer than " + std::to_string(longest) + " bytes";
}

}  // namespace

// The bound is in bytes, not characters, and text exactly longest bytes long is accepted.
Outcome<std::string> decode_bounded_text(const nlohmann::json& value, std::size_t longest) {
  if (!value.is_string()) return Outcome<std::string>::failure("expected a string, found " + found(value));
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > longest) return Outcome<std::string>::failure("the text is " + too_long(longest));
  return text;
}

// The element count is checked before any element, and the first bad element fails the whole list
// with its index. seen holds views into value's own strings, which stay valid because value
// outlives the loop.
Outcome<std::vector<std::string>> decode_text_list(const nlohmann::json& value, std::size_t most_items,
                                                   std::size_t longest, Repeats repeats) {
  using Decoded = Outcome<std::vector<std::string>>;
  if (!value.is_array()) return Decoded::failure("expected an array of strings, found " + found(value));
  if (value.size() > most_items) return Decoded::failure("more than " + std::to_string(most_items) + " elements");
  std::vector<std::string> list;
  std::unordered_set<std::string_view> seen;
  for (std::size_t index = 0; index < value.size(); ++index) {
    const auto& item = value[index];
    const auto element = "element " + std::to_string(index);
    if (!item.is_string()) return Decoded::failure(element + ": expected a string, found " + found(item));
    const auto& text = item.get_ref<const std::string&>();
    if (text.size() > longest) return Decoded::failure(element + " is " + too_long(longest));
    // With Repeats::refused, ["a", "a"] fails as "element 1 repeats a". With Repeats::allowed,
    // seen stays empty.
    if (repeats == Repeats::refused && !seen.insert(text).second) {
      return Decoded::failure(element + " repeats " + text);
    }
    list.push_back(text);
  }
  return list;
}

// Each element is a string holding one record's JSON text. Its length is checked before
// read_scan_record parses it, so oversized text is never parsed. Ids are checked for length and
// repeats only after the parse.
Outcome<std::vector<StoredScan>> decode_scan_records(const nlohmann::json& value) {
  using Decoded = Outcome<std::vector<StoredScan>>;
  if (!value.is_array())
    return Decoded::failure("expected an array of scan records as JSON text, found " + found(value));
  if (value.size() > most_stored_scans) {
    return Decoded::failure("more than " + std::to_string(most_stored_scans) + " scans");
  }
  std::vector<StoredScan> scans;
  std::unordered_set<std::string> ids;
  for (std::size_t index = 0; index < value.size(); ++index) {
    const auto& item = value[index];
    const auto element = "element " + std::to_string(index);
    if (!item.is_string()) {
      return Decoded::failure(element + ": expected a scan record as JSON text, found " + found(item));
    }
    const auto& text = item.get_ref<const std::string&>();
    if (text.size() > longest_scan_record) return Decoded::failure(element + " is " + too_long(longest_scan_record));
    auto scan = read_scan_record(text);
    if (!scan.ok()) return Decoded::failure(element + " is not a scan record: " + scan.error());
    if (scan.value().id.size() > longest_scan_id) {
      return Decoded::failure(element + " has an id " + too_long(longest_scan_id));
    }
    // ids keeps copies, not views, because the scan holding the id is moved into scans on the next
    // line.
    if (!ids.insert(scan.value().id).second) return Decoded::failure(element + " repeats the id " + scan.value().id);
    scans.push_back(std::move(scan).value());
  }
  return scans;
}

// String members are kept as text. Every other value, whether number, object, array, boolean or
// null, is kept as its compact JSON text with form json. The count is checked before any member.
Outcome<std::vector<StoredNoteEntry>> decode_note_entries(const nlohmann::json& value) {
  using Decoded = Outcome<std::vector<StoredNoteEntry>>;
  if (!value.is_object()) return Decoded::failure("expected an object of note entries, found " + found(value));
  if (value.size() > most_stored_notes) {
    return Decoded::failure("more than " + std::to_string(most_stored_notes) + " notes");
  }
  std::vector<StoredNoteEntry> entries;
  for (const auto& [key, item] : value.items()) {
    if (key.size() > longest_note_key) return Decoded::failure("a note key is " + too_long(longest_note_key));
    StoredNoteEntry entry{key, StoredNoteEntry::Form::text, {}};
    if (item.is_string()) {
      entry.value = item.get<std::string>();
    } else {
      entry.form = StoredNoteEntry::Form::json;
      // The length bound applies to the compact dump, so {"a": 1} is measured as {"a":1}.
      entry.value = item.dump();
    }
    if (entry.value.size() > longest_note_entry) {
      return Decoded::failure("the note " + key + " is " + too_long(longest_note_entry));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

Outcome<TextPairs> decode_text_map(const nlohmann::json& value, std::size_t most_members, std::size_t longest_key,
                                   std::size_t longest_text) {
  if (!value.is_object()) return Outcome<TextPairs>::failure("expected an object of strings, found " + found(value));
  if (value.size() > most_members) {
    return Outcome<TextPairs>::failure("more than " + std::to_string(most_members) + " members");
  }
  TextPairs pairs;
  for (const auto& [key, item] : value.items()) {
    if (key.size() > longest_key) return Outcome<TextPairs>::failure("a member's name is " + too_long(longest_key));
    if (!item.is_string()) {
      return Outcome<TextPairs>::failure("the member " + key + ": expected a string, found " + found(item));
    }
    const auto& text = item.get_ref<const std::string&>();
    if (text.size() > longest_text)
      return Outcome<TextPairs>::failure("the member " + key + " is " + too_long(longest_text));
    pairs.emplace_back(key, text);
  }
  return pairs;
}

// At most one member per page value key gets past the generic decode. The generic decode runs
// first, so a too-long value is reported before an unknown key.
Outcome<TextPairs> decode_page_values(const nlohmann::json& value) {
  auto pairs = decode_text_map(value, page_value_keys.size(), longest_note_key, longest_stored_value);
  if (!pairs.ok()) return pairs;
  for (const auto& [key, text] : pairs.value()) {
    if (!is_page_value_key(key)) return Outcome<TextPairs>::failure(key + " is not a key of the stored values");
  }
  return pairs;
}

// The size is bounded first, then the nesting depth, and only then is the text fully checked as
// JSON.
Outcome<std::string> decode_plan_text(const nlohmann::json& value) {
  auto text = decode_bounded_text(value, longest_rebuild_plan);
  if (!text.ok()) return text;
  if (json_nests_deeper_than(text.value())) return Outcome<std::string>::failure(json_depth_fault());
  if (!nlohmann::json::accept(text.value())) return Outcome<std::string>::failure("the plan is not valid JSON");
  return text;
}

Outcome<std::vector<std::pair<std::string, CachedPlan>>> decode_rebuild_plans(const nlohmann::json& value) {
  using Decoded = Outcome<std::vector<std::pair<std::string, CachedPlan>>>;
  if (!value.is_object()) return Decoded::failure("expected an object of cached plans, found " + found(value));
  if (value.size() > most_imported_plans) {
    return Decoded::failure("more than " + std::to_string(most_imported_plans) + " plans");
  }
  std::vector<std::pair<std::string, CachedPlan>> plans;
  for (const auto& [key, item] : value.items()) {
    if (key.size() > longest_plan_cache_key) {
      return Decoded::failure("a cache key is " + too_long(longest_plan_cache_key));
    }
    // Members beyond plan and cachedAt are ignored. plan must itself be a string of JSON text, not
    // a nested object, since decode_plan_text refuses non-strings.
    if (!item.is_object() || !item.contains("plan") || !item.contains("cachedAt")) {
      return Decoded::failure("the entry " + key + " is not an object with `plan` and `cachedAt`");
    }
    auto plan = decode_plan_text(item.at("plan"));
    if (!plan.ok()) return Decoded::failure("the entry " + key + ": " + plan.error());
    auto cached_at = decode_bounded_text(item.at("cachedAt"), longest_time_text);
    if (!cached_at.ok()) return Decoded::failure("the entry " + key + "'s `cachedAt`: " + cached_at.error());
    plans.emplace_back(key, CachedPlan{std::move(plan).value(), std::move(cached_at).value()});
  }
  return plans;
}

}  // namespace rackward
