// get_rebuild_instructions: asks the maker's Rebuild Assistant how to reinstall one plug-in and
// returns its plan with a download link that answers and texts without stray web links.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

struct RebuildRequest {
  std::string plugin_name;
  std::string vendor;
  std::string platform;
  std::string version;
  std::vector<std::string> formats;
  std::string saved_url;
};

struct RebuildAssistantSettings {
  std::string site_url;                          // the maker's site, without a trailing slash
  std::string access_key;                        // sent as x-rackward-key to the assistant only; never logged or shown
  std::string search_url;                        // the web search page of the fallback link
  std::chrono::milliseconds time_limit{30'000};  // for each request of the call
};

inline constexpr std::string_view rebuild_assistant_user_agent = "Rackward/0.1 rebuild-assistant";

// The compact JSON body: formats, platform, pluginName, savedUrl, vendor, version, in that order.
std::string rebuild_request_body(const RebuildRequest& request);

// The assistant's answer body as JSON, or the error text of an answer that is not JSON or nests
// deeper than the JSON depth limit.
Outcome<nlohmann::ordered_json> parse_rebuild_plan(std::string_view body);

Outcome<nlohmann::ordered_json> get_rebuild_instructions(const RebuildRequest& request,
                                                         const RebuildAssistantSettings& settings);

}  // namespace rackward
