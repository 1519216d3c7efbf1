// Building JSON answers as text around records that are already JSON text, so that a history of
// many megabytes is copied once rather than parsed and printed again.
#pragma once

#include <string>
#include <string_view>

namespace rackward {

// Appends text as a JSON string; bytes that are not UTF-8 become U+FFFD.
void append_json_string(std::string& json, std::string_view text);

}  // namespace rackward
