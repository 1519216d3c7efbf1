// The GTK and WebKitGTK window, inside the window module.
#pragma once

#include "platform/window_shell.hpp"

namespace rackward {

// Runs the window until it closes; returns the process exit status.
int run_webview_window(const WindowOptions& options);

}  // namespace rackward
