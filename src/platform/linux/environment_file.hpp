// Environment-style files of the system (os-release, machine-info): KEY=value lines whose values
// may be quoted as in the shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// The value of the last KEY= line in text, unquoted as the shell would read it: "double quoted"
// with backslash escapes, 'single quoted' literally, or bare with backslash escapes; none when no
// line sets the key. Blanks around a line are layout.
std::optional<std::string> environment_file_value(std::string_view text, std::string_view key);

}  // namespace rackward
