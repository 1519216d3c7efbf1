// Decodes the injected script's messages.
#include "platform/linux/webview_bridge_protocol.hpp"

#include "common/json_depth.hpp"

namespace rackward {
namespace {

Outcome<std::string> string_member(const nlohmann::json& message, const char* name, const std::string& service) {
  const auto member = message.find(name);
  if (member == message.end() || !member->is_string()) {
    return Failure{"rackward: the " + service + " call needs a string `" + name + "`"};
  }
  return member->get<std::string>();
}

}  // namespace

Outcome<BridgeRequest> decode_bridge_request(std::string_view message_json) {
  if (json_nests_deeper_than(message_json)) return Failure{"rackward: the shell received a call it cannot read"};
  auto message = nlohmann::json::parse(message_json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    return Failure{"rackward: the shell received a call it cannot read"};
  }
  const auto service = message.find("service");
  if (service == message.end() || !service->is_string()) {
    return Failure{"rackward: the shell received a call without a service name"};
  }
  const auto name = service->get<std::string>();
  BridgeRequest request;
  if (name == "invoke") {
    auto command = string_member(message, "command", name);
    if (!command.ok()) return Failure{command.error()};
    request.service = BridgeRequest::Service::invoke;
    request.command = std::move(command).value();
    // Handed on as parsed: the dispatcher reads it as it stands, with no second round of text.
    if (const auto arguments = message.find("arguments"); arguments != message.end()) {
      request.arguments = std::move(*arguments);
    }
  } else if (name == "appVersion") {
    request.service = BridgeRequest::Service::app_version;
  } else if (name == "siteUrl") {
    request.service = BridgeRequest::Service::site_url;
  } else if (name == "cloudBackend") {
    request.service = BridgeRequest::Service::cloud_backend;
  } else if (name == "nextEvent") {
    request.service = BridgeRequest::Service::next_event;
  } else if (name == "openUrl") {
    auto url = string_member(message, "url", name);
    if (!url.ok()) return Failure{url.error()};
    request.service = BridgeRequest::Service::open_url;
    request.url = std::move(url).value();
  } else {
    return Failure{"rackward: the shell has no service named " + name};
  }
  return request;
}

std::string json_text_of_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_text_of_cloud_backend(std::string_view url, std::string_view publishable_key) {
  const nlohmann::json settings{{"url", std::string(url)}, {"publishableKey", std::string(publishable_key)}};
  return settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rackward
