// Cleaning of the rebuild plan's texts: every web link goes, except the replacement links that the
// link choice put in for a rejected one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// A rejected download link and the link that stands in for it in the plan's texts.
struct LinkReplacement {
  std::string rejected;
  std::string replacement;
};

// Sets the member to the text when the value is an object; any other value is left alone.
void set_json_string_field(nlohmann::ordered_json& value, std::string_view name, std::string_view text);

std::string sanitize_rebuild_text(std::string_view text, const std::vector<LinkReplacement>& replacements);

// Cleans "steps" and "notes" and sets "actionLabel"; only an object is touched.
void sanitize_rebuild_plan_text(nlohmann::ordered_json& plan, const std::vector<LinkReplacement>& replacements);

}  // namespace rackward
