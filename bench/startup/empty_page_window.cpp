// The window shell of the application on an empty page: the same module, window and scheme, with
// one line of text in place of the interface. The window benchmark compares the application's
// first paint with this one's. Takes the window's own options (--automation, --data-dir DIR).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/window_shell.hpp"

int main(int argc, char** argv) {
  rackward::WindowOptions options;
  options.title = "rackward";
  options.width = 1200;
  options.height = 850;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] == "--automation") options.automation = true;
    if (arguments[index] == "--data-dir" && index + 1 < arguments.size()) options.data_dir = arguments[++index];
  }
  options.app_version = RACKWARD_VERSION;
  options.serve_asset = [](const std::string&) {
    return rackward::AssetResponse{
        "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>rackward</title></head>"
        "<body><p>Empty page</p></body></html>",
        "text/html; charset=utf-8"};
  };
  options.invoke = [](const std::string&, const nlohmann::json*) {
    return rackward::BridgeReply{rackward::BridgeReply::Kind::error, "no commands on the empty page"};
  };
  options.may_open_link = [](std::string_view) { return false; };
  return rackward::run_window(options);
}
