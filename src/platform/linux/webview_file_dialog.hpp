// The desktop's own file dialog for the page: save a new file or open one, of a kind the
// application writes. The chosen path is remembered as the one the page's commands may use.
#pragma once

#include <cstdint>

#include "platform/linux/webview_shell.hpp"

namespace rackward {

// Shows the dialog for the page's call, or answers at once with the automation's chosen file;
// settles the call with the chosen path, or null when the user cancelled.
void choose_file_for_page(WebviewShell& shell, std::uint64_t call, const FileDialogRequest& request);

// Closes a dialog still open as the window goes; its call is answered as cancelled.
void close_file_dialog(WebviewShell& shell);

}  // namespace rackward
