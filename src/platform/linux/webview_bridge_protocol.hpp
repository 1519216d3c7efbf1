// The wire form of the page's calls to the shell: the injected script posts one JSON text per
// call and receives the JSON text of the answer.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

struct BridgeRequest {
  // next_event: the page waits for the window's next event (a link the desktop opened).
  enum class Service { invoke, app_version, open_url, site_url, cloud_backend, next_event };
  Service service = Service::invoke;
  std::string command;                      // invoke: the command name
  std::optional<nlohmann::json> arguments;  // invoke: the argument object; none when none was sent
  std::string url;                          // open_url: the link
};

// Reads one message of the injected script, e.g. {"service":"invoke","command":"scan_plugins",
// "arguments":{}}; a message of any other shape, or one nested deeper than the JSON depth limit,
// fails with a text naming what is wrong.
Outcome<BridgeRequest> decode_bridge_request(std::string_view message_json);

// The JSON text of a string answer (the version, the site address).
std::string json_text_of_string(std::string_view text);

// The JSON text of the cloud backend's settings: {"url": ..., "publishableKey": ...}.
std::string json_text_of_cloud_backend(std::string_view url, std::string_view publishable_key);

}  // namespace rackward
