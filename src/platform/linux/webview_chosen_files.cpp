// Which files the page's commands may write or read.
#include "platform/linux/webview_chosen_files.hpp"

#include <utility>

namespace rackward {

void ChosenFiles::remember(FileDialogMode mode, std::string path) {
  (mode == FileDialogMode::save ? saved_ : opened_) = std::move(path);
}

std::optional<std::string> ChosenFiles::refusal(ChosenFileUse use,
                                                const std::optional<nlohmann::json>& arguments) const {
  if (use == ChosenFileUse::none) return std::nullopt;
  const auto& chosen = use == ChosenFileUse::written ? saved_ : opened_;
  if (arguments && arguments->is_object()) {
    const auto path = arguments->find("path");
    if (path != arguments->end() && path->is_string() && !chosen.empty() && *path == chosen) return std::nullopt;
  }
  return use == ChosenFileUse::written ? "rackward: the window writes only to a file chosen in the save dialog"
                                       : "rackward: the window reads only a file chosen in the open dialog";
}

}  // namespace rackward
