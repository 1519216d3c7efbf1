// run_window for Linux: loads the window module that belongs to this executable and hands it the
// options. Commands run from the terminal never get here, so they start without the toolkit.
#include <iostream>

#include "platform/linux/module_loading.hpp"
#include "platform/window_module.hpp"
#include "platform/window_shell.hpp"

namespace rackward {

int run_window(const WindowOptions& options) {
  const auto entry = load_module_entry("librackward-window.so", window_entry_name, "window module");
  if (!entry.ok()) {
    std::cerr << "rackward: cannot open the window: " << entry.error() << std::endl;
    return 1;
  }
  return reinterpret_cast<WindowEntry>(entry.value())(&options);
}

}  // namespace rackward
