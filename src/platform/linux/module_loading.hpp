// Loading the program's own modules: the parts whose libraries only some commands need (the
// window's toolkit, the network client, the desktop session's services) are shared modules that
// the executable opens when such a command first runs.
#pragma once

#include <string>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

struct LoadedModule {
  void* handle = nullptr;
  std::string path;
};

// Opens the module of this build or installation, never one found through the library search
// path: beside the executable in a build folder, in the module folder once installed. The module
// stays loaded until the process ends, since the libraries it brings cannot be unloaded safely.
// Fails with "the executable's folder is unknown: …" or "cannot load PATH: …".
Outcome<LoadedModule> load_module(std::string_view file_name);

// The address of the module's entry; fails with "PATH is not this version's DESCRIPTION" when the
// module has no entry of that name.
Outcome<void*> find_module_entry(const LoadedModule& module, const char* entry_name, std::string_view description);

// Opens the module and finds its entry, which the caller takes as the type its contract gives.
Outcome<void*> load_module_entry(std::string_view file_name, const char* entry_name, std::string_view description);

}  // namespace rackward
