// The string members of a JSON document's top-level object, read without building the document:
// a scan reads thousands of module-information files and wants a few of their members.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// For each key, the member's value when it is a string (of the last member of that name, as a
// parsed object keeps it), else none. None at all when the text is not one valid JSON value or
// that value is not an object. The text is checked as strictly as a full parse checks it.
std::optional<std::vector<std::optional<std::string>>> top_level_string_members(std::string_view text,
                                                                                std::span<const std::string_view> keys);

}  // namespace rackward
