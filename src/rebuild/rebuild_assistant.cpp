// The exchange with the Rebuild Assistant and the corrections made to its answer.
#include "rebuild/rebuild_assistant.hpp"

#include "common/http_client.hpp"
#include "common/json_depth.hpp"
#include "common/json_fault.hpp"
#include "common/unicode_text.hpp"
#include "platform/network_client.hpp"
#include "plugin_names/plugin_search_link.hpp"
#include "rebuild/download_link_choice.hpp"
#include "rebuild/rebuild_text_cleaning.hpp"

namespace rackward {

using Plan = nlohmann::ordered_json;

std::string rebuild_request_body(const RebuildRequest& request) {
  Plan body;
  body["formats"] = request.formats;
  body["platform"] = request.platform;
  body["pluginName"] = request.plugin_name;
  body["savedUrl"] = request.saved_url;
  body["vendor"] = request.vendor;
  body["version"] = request.version;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Outcome<Plan> parse_rebuild_plan(std::string_view body) {
  if (json_nests_deeper_than(body)) {
    return Outcome<Plan>::failure("Rebuild Assistant returned invalid JSON: " + json_depth_fault());
  }
  try {
    return Plan::parse(body);
  } catch (const nlohmann::json::exception& fault) {
    return Outcome<Plan>::failure("Rebuild Assistant returned invalid JSON: " + json_fault_description(fault));
  }
}

Outcome<Plan> get_rebuild_instructions(const RebuildRequest& request, const RebuildAssistantSettings& settings) {
  auto created = make_native_http_client({std::string(rebuild_assistant_user_agent), settings.time_limit});
  if (!created.ok()) return Outcome<Plan>::failure("Could not create Rebuild Assistant client: " + created.error());
  auto client = std::move(created).value();

  HttpRequest exchange;
  exchange.method = HttpMethod::post;
  exchange.url = settings.site_url + "/api/rebuild-assistant";
  exchange.headers = {{"Content-Type", "application/json", HeaderScope::every_site},
                      {"x-rackward-key", settings.access_key, HeaderScope::first_origin_only}};
  exchange.body = rebuild_request_body(request);
  const auto response = client->send(exchange);
  if (!response.ok()) return Outcome<Plan>::failure("Could not reach Rebuild Assistant: " + response.error());
  if (response.value().body_error) {
    return Outcome<Plan>::failure("Could not read Rebuild Assistant response: " + *response.value().body_error);
  }
  const auto text = text_from_bytes(response.value().body);
  const auto status = response.value().status;
  if (status < 200 || status > 299) {
    return Outcome<Plan>::failure("Rebuild Assistant returned status " + http_status_text(status) + ": " + text);
  }

  auto parsed = parse_rebuild_plan(text);
  if (!parsed.ok()) return parsed;
  auto plan = std::move(parsed).value();

  const auto search_link = google_plugin_search_url(settings.search_url, request.vendor, request.plugin_name);
  const auto choice = choose_download_link(*client, plan, request.saved_url, search_link);
  set_json_string_field(plan, "downloadUrl", choice.download_url);
  set_json_string_field(plan, "urlVerified", choice.url_verified);
  sanitize_rebuild_plan_text(plan, choice.replacements);
  return plan;
}

}  // namespace rackward
