// The cleaning works on words split at Unicode white space, so that a link glued to punctuation
// is still recognised while the punctuation of ordinary words survives.
#include "rebuild/rebuild_text_cleaning.hpp"

#include <algorithm>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_web_link(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

// Strips the punctuation that may close or open a sentence around the cleaned text.
std::string_view strip_outer_punctuation(std::string_view text) {
  static constexpr std::string_view en_dash = "\xE2\x80\x93";
  static constexpr std::string_view ascii_marks = ",-.:;";
  bool changed = true;
  while (changed && !text.empty()) {
    changed = false;
    if (ascii_marks.find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
      changed = true;
    } else if (text.starts_with(en_dash)) {
      text.remove_prefix(en_dash.size());
      changed = true;
    }
  }
  changed = true;
  while (changed && !text.empty()) {
    changed = false;
    if (ascii_marks.find(text.back()) != std::string_view::npos) {
      text.remove_suffix(1);
      changed = true;
    } else if (text.ends_with(en_dash)) {
      text.remove_suffix(en_dash.size());
      changed = true;
    }
  }
  return text;
}

}  // namespace

void set_json_string_field(nlohmann::ordered_json& value, std::string_view name, std::string_view text) {
  if (value.is_object()) value[std::string(name)] = std::string(text);
}

std::string sanitize_rebuild_text(std::string_view text, const std::vector<LinkReplacement>& replacements) {
  std::string working(text);
  std::vector<std::string> allowed_links;
  for (const auto& pair : replacements) {
    if (!is_blank(pair.rejected)) replace_every(working, pair.rejected, pair.replacement);
  }
  for (const auto& pair : replacements) {
    auto link = std::string(trim_whitespace(pair.replacement));
    if (!link.empty()) allowed_links.push_back(std::move(link));
  }

  std::string joined;
  for (const auto word : split_at_whitespace(working)) {
    const auto bare = strip_ascii_characters(word, "!(),.:;?[]{}");
    const bool dropped =
        is_web_link(bare) && std::find(allowed_links.begin(), allowed_links.end(), bare) == allowed_links.end();
    if (dropped) continue;
    if (!joined.empty()) joined += ' ';
    joined.append(word);
  }
  replace_every(joined, " at .", ".");
  replace_every(joined, " at ,", ",");
  return std::string(trim_whitespace(strip_outer_punctuation(trim_whitespace(joined))));
}

void sanitize_rebuild_plan_text(nlohmann::ordered_json& plan, const std::vector<LinkReplacement>& replacements) {
  if (!plan.is_object()) return;
  if (const auto steps = plan.find("steps"); steps != plan.end() && steps->is_array()) {
    auto cleaned = nlohmann::ordered_json::array();
    for (const auto& step : *steps) {
      auto text =
          sanitize_rebuild_text(step.is_string() ? step.get_ref<const std::string&>() : std::string(), replacements);
      if (!text.empty()) cleaned.push_back(std::move(text));
    }
    *steps = std::move(cleaned);
  }
  if (const auto notes = plan.find("notes"); notes != plan.end() && notes->is_string()) {
    *notes = sanitize_rebuild_text(notes->get_ref<const std::string&>(), replacements);
  }
  set_json_string_field(plan, "actionLabel", "Download");
}

}  // namespace rackward
