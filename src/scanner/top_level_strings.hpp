// The string members of a JSON document's top-level object, and of objects that its members hold,
// read without building the document: a scan reads thousands of module-information files and
// wants a few of their members.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// A member of the top-level object (within none), or a member of the object that the top-level
// member named within holds.
struct MemberPath {
  std::string_view key;
  std::optional<std::string_view> within = std::nullopt;
};

// For each path, the member's value when it is a string (of the last member of that name, and
// within the last member of the enclosing name, as a parsed object keeps them), else none. None at
// all when the text is not one valid JSON value or that value is not an object. The text is
// checked as strictly as a full parse checks it.
std::optional<std::vector<std::optional<std::string>>> string_members(std::string_view text,
                                                                      std::span<const MemberPath> paths);

}  // namespace rackward
