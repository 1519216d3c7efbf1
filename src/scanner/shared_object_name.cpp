// Shared-object names.
#include "scanner/shared_object_name.hpp"

#include <array>

#include "common/unicode_text.hpp"

namespace rackward {

std::string_view plugin_name_of_shared_object(std::string_view file_name) {
  constexpr std::string_view shared_object = ".so";
  constexpr std::array<std::string_view, 5> format_endings{"-vst", "_vst", "-vst2", "-vst3", "-clap"};
  constexpr std::string_view library_prefix = "lib";
  auto name = file_name;
  if (name.ends_with(shared_object)) name.remove_suffix(shared_object.size());
  for (const auto ending : format_endings) {
    if (name.size() > ending.size() && equals_ignoring_ascii_case(name.substr(name.size() - ending.size()), ending)) {
      name.remove_suffix(ending.size());
      break;
    }
  }
  if (name.size() > library_prefix.size() && name.starts_with(library_prefix) && name[library_prefix.size()] >= 'A' &&
      name[library_prefix.size()] <= 'Z') {
    name.remove_prefix(library_prefix.size());
  }
  return name;
}

}  // namespace rackward
