// The wire form of the page's calls to the shell: the injected script posts one JSON text per
// call and receives the JSON text of the answer.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

// The desktop's file dialog as the page asks for it: to save a new file or open one, of one of the
// kinds of file the application writes.
enum class FileDialogMode { save, open };
enum class FileKind { library, csv };

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::open;
  FileKind kind = FileKind::library;
  std::string suggested_name;  // save: the name the dialog proposes; a plain file name
};

struct BridgeRequest {
  // next_event: the page waits for the window's next event (a link the desktop opened).
  // choose_file: the desktop's file dialog; the answer is the chosen path, or null when cancelled.
  enum class Service { invoke, app_version, open_url, site_url, cloud_backend, next_event, choose_file };
  Service service = Service::invoke;
  std::string command;                      // invoke: the command name
  std::optional<nlohmann::json> arguments;  // invoke: the argument object; none when none was sent
  std::string url;                          // open_url: the link
  FileDialogRequest file_dialog;            // choose_file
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
