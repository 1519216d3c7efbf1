// The window shell: one window showing the embedded interface, with the page's bridge to the
// command dispatcher and the link-opening service.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/asset_response.hpp"

namespace rackward {

// What a bridge call answers: the JSON text of a result, or an error string.
struct BridgeReply {
  enum class Kind { result, error };
  Kind kind;
  std::string text;
};

// How a command uses the file named by its `path` argument. From the page, such a path must be the
// one the user chose last in the desktop's dialog of that kind (save for a written file, open for a
// read one): the page never names a file of its own.
enum class ChosenFileUse { none, written, read };

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  std::string data_dir;     // empty: the per-user default
  bool automation = false;  // let WebKitWebDriver drive the window
  std::string app_version;
  std::string site_url;   // the maker's site, told to the page
  std::string cloud_url;  // the cloud backend project's address, told to the page
  std::string cloud_key;  // the cloud project's publishable key, told to the page
  std::function<std::optional<AssetResponse>(const std::string& path)> serve_asset;
  // Called on the shell's command thread, one call at a time in the order the page made them;
  // arguments is null when the page sent no argument object.
  std::function<BridgeReply(const std::string& command, const nlohmann::json* arguments)> invoke;
  // Whether the page may hand this link to the default application.
  std::function<bool(std::string_view url)> may_open_link;
  // A rackward: link the window was started with, for the page; empty when none.
  std::string link;
  // Reads a rackward: link, this window's own or one a later start hands over, into the JSON text
  // of what the page receives; none for a link of no form the application opens.
  std::function<std::optional<std::string>(std::string_view link)> read_link;
  // How each command uses its `path` argument; none for a command that takes no chosen file.
  std::function<ChosenFileUse(std::string_view command)> file_use_of;
  // With automation only: the path the file dialog answers at once, without showing itself, so that
  // tests can drive the window; empty shows the desktop's dialog.
  std::string automation_chosen_file;
};

// Runs the window until it closes. Returns the process exit status; a shell failure is
// reported on standard error.
int run_window(const WindowOptions& options);

}  // namespace rackward
