// Decodes the injected script's messages.
#include "platform/linux/webview_bridge_protocol.hpp"

#include "common/json_depth.hpp"

namespace rackward {
namespace {

// The failure names the service and the member; for example, {"service":"openUrl"} gives
// "rackward: the openUrl call needs a string `url`".
Outcome<std::string> string_member(const nlohmann::json& message, const char* name, const std::string& service) {
  const auto member = message.find(name);
  if (member == message.end() || !member->is_string()) {
    return Failure{"rackward: the " + service + " call needs a string `" + name + "`"};
  }
  return member->get<std::string>();
}

// A file name proposed by a save dialog is a name only, never a way to another folder.
constexpr std::size_t longest_suggested_name = 255;

Outcome<FileDialogRequest> decode_file_dialog(const nlohmann::json& message) {
  const std::string fault = "rackward: the chooseFile call needs ";
  FileDialogRequest dialog;
  const auto mode = message.find("mode");
  // The comparison is false for a mode that is not a string, so such a mode falls through to the
  // failure.
  if (mode != message.end() && *mode == "save") {
    dialog.mode = FileDialogMode::save;
  } else if (mode != message.end() && *mode == "open") {
    dialog.mode = FileDialogMode::open;
  } else {
    return Failure{fault + "`mode` \"save\" or \"open\""};
  }
  const auto kind = message.find("kind");
  if (kind != message.end() && *kind == "library") {
    dialog.kind = FileKind::library;
  } else if (kind != message.end() && *kind == "csv") {
    dialog.kind = FileKind::csv;
  } else {
    return Failure{fault + "`kind` \"library\" or \"csv\""};
  }
  // suggestedName is optional, but when present it must be a string.
  if (const auto name = message.find("suggestedName"); name != message.end()) {
    if (!name->is_string()) return Failure{fault + "a string `suggestedName`"};
    auto text = name->get<std::string>();
    // The two-byte view makes the NUL one of the characters searched for. So "a/b", "..", and a
    // name with an embedded NUL are refused, while "notes.csv" passes.
    if (text.size() > longest_suggested_name || text == "." || text == ".." ||
        text.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
      return Failure{fault + "a `suggestedName` that is a file name of at most 255 bytes"};
    }
    dialog.suggested_name = std::move(text);
  }
  return dialog;
}

}  // namespace

Outcome<BridgeRequest> decode_bridge_request(std::string_view message_json) {
  // Nesting is checked on the raw text, so a deeply nested message is refused without being
  // parsed.
  if (json_nests_deeper_than(message_json)) return Failure{"rackward: the shell received a call it cannot read"};
  // With exceptions turned off, unreadable text comes back as discarded instead of throwing.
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
  } else if (name == "chooseFile") {
    auto dialog = decode_file_dialog(message);
    if (!dialog.ok()) return Failure{dialog.error()};
    request.service = BridgeRequest::Service::choose_file;
    request.file_dialog = std::move(dialog).value();
  } else if (name == "openUrl") {
    auto url = string_member(message, "url", name);
    if (!url.ok()) return Failure{url.error()};
    request.service = BridgeRequest::Service::open_url;
    request.url = std::move(url).value();
  } else {
    // An unknown name fails with the name quoted in the text.
    return Failure{"rackward: the shell has no service named " + name};
  }
  return request;
}

std::string json_text_of_string(std::string_view text) {
  // The dump is compact, keeps non-ASCII characters as they are, and replaces invalid UTF-8
  // instead of throwing.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_text_of_cloud_backend(std::string_view url, std::string_view publishable_key) {
  // nlohmann's object keeps its keys sorted, so the text reads {"publishableKey":…,"url":…}.
  const nlohmann::json settings{{"url", std::string(url)}, {"publishableKey", std::string(publishable_key)}};
  return settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rackward
