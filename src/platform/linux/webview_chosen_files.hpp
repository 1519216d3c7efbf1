// ChosenFiles: the files the user chose in the desktop's file dialog, which are the only files the
// page may have a command write or read. The page names a path; the shell lets the call go on only
// when it is the one the user chose last in a dialog of that kind.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/linux/webview_bridge_protocol.hpp"
#include "platform/window_shell.hpp"

namespace rackward {

class ChosenFiles {
 public:
  void remember(FileDialogMode mode, std::string path);
  // None when a call of a command that uses its `path` this way may go on with these arguments;
  // otherwise the text the page's call fails with.
  std::optional<std::string> refusal(ChosenFileUse use, const std::optional<nlohmann::json>& arguments) const;

 private:
  std::string saved_;   // the path the user chose last to save to
  std::string opened_;  // the path the user chose last to open
};

}  // namespace rackward
