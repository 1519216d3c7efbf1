// run_window for Linux: loads the window module that belongs to this executable and hands it the
// options. Commands run from the terminal never get here, so they start without the toolkit.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/window_module.hpp"
#include "platform/window_shell.hpp"

namespace rackward {
namespace {

constexpr const char* window_module_name = "librackward-window.so";

}  // namespace

int run_window(const WindowOptions& options) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "rackward: cannot open the window: the executable's folder is unknown: " << error.message()
              << std::endl;
    return 1;
  }
  // Only the module of this build or installation is loaded, never one found through the library
  // search path: beside the executable in a build folder, in the module folder once installed.
  const auto folder = executable.parent_path();
  const auto installed = (folder / RACKWARD_INSTALLED_WINDOW_MODULE_FOLDER / window_module_name).lexically_normal();
  const auto module_path =
      (std::filesystem::exists(folder / window_module_name, error) ? folder / window_module_name : installed).string();
  void* module = ::dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "rackward: cannot open the window: cannot load " << module_path << ": " << ::dlerror() << std::endl;
    return 1;
  }
  const auto entry = reinterpret_cast<WindowEntry>(::dlsym(module, window_entry_name));
  if (entry == nullptr) {
    std::cerr << "rackward: cannot open the window: " << module_path << " is not this version's window module"
              << std::endl;
    ::dlclose(module);
    return 1;
  }
  // The module stays loaded until the process ends: GTK and WebKit cannot be unloaded safely.
  return entry(&options);
}

}  // namespace rackward
