// The contract between the executable and the window module: the window's toolkit lives in a
// shared module that is loaded only when the window opens, so that a command run from the terminal
// never loads it.
#pragma once

#include "platform/window_shell.hpp"

namespace rackward {

// The module's one exported function is extern "C" under this name. The name carries the version
// of WindowOptions' layout, so that a module from another build fails to load instead of reading
// the options wrongly.
inline constexpr const char* window_entry_name = "rackward_run_window_v2";
using WindowEntry = int (*)(const WindowOptions* options);

}  // namespace rackward
