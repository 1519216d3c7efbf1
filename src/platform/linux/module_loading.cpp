// Finding and opening the program's modules with the dynamic loader.
#include "platform/linux/module_loading.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace rackward {

Outcome<LoadedModule> load_module(std::string_view file_name) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Outcome<LoadedModule>::failure("the executable's folder is unknown: " + error.message());
  const auto folder = executable.parent_path();
  const auto beside = folder / file_name;
  const auto installed = (folder / RACKWARD_INSTALLED_MODULE_FOLDER / file_name).lexically_normal();
  LoadedModule module;
  module.path = (std::filesystem::exists(beside, error) ? beside : installed).string();
  module.handle = ::dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module.handle == nullptr) {
    return Outcome<LoadedModule>::failure("cannot load " + module.path + ": " + ::dlerror());
  }
  return module;
}

Outcome<void*> find_module_entry(const LoadedModule& module, const char* entry_name, std::string_view description) {
  void* entry = ::dlsym(module.handle, entry_name);
  if (entry == nullptr) {
    ::dlclose(module.handle);
    return Outcome<void*>::failure(module.path + " is not this version's " + std::string(description));
  }
  return entry;
}

Outcome<void*> load_module_entry(std::string_view file_name, const char* entry_name, std::string_view description) {
  const auto module = load_module(file_name);
  if (!module.ok()) return Outcome<void*>::failure(module.error());
  return find_module_entry(module.value(), entry_name, description);
}

}  // namespace rackward
