// The file name of a path as the Trash commands and the platform's Trash forms use it: its last
// component.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// The last component of path, ignoring trailing slashes and "." components. There is none for the
// root folder, for an empty path, or when the last component is a parent-folder reference.
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace rackward
