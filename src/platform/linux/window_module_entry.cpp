// The window module's exported entry, under the name that window_module.hpp gives.
#include "platform/linux/webview_window.hpp"
#include "platform/window_module.hpp"

extern "C" __attribute__((visibility("default"))) int rackward_run_window_v2(const rackward::WindowOptions* options) {
  return rackward::run_webview_window(*options);
}
