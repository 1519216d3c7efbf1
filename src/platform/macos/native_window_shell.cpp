// run_window for macOS builds, which have no window shell yet: the commands still run from the
// terminal through `rackward invoke`, and starting the window says plainly that there is none.
#include <iostream>

#include "platform/window_shell.hpp"

namespace rackward {

int run_window(const WindowOptions& /*options*/) {
  std::cerr << "rackward: this build has no window; run a command with: rackward invoke NAME [JSON]" << std::endl;
  return 1;
}

}  // namespace rackward
