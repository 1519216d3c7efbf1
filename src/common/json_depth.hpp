// A bound on how deeply JSON from outside may nest. The JSON library reads any depth, but copying,
// comparing and writing a value recurse once per level, so a document nested a few thousand deep
// (a page message, a site's answer, a bundle's file) would overflow the stack further on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rackward {

// Far more than any document of ours needs: the deepest, a rebuild plan, nests three levels.
inline constexpr std::size_t json_depth_limit = 64;

// Whether arrays and objects in the text nest deeper than limit. Looks only at brackets outside
// strings, so it answers exactly for valid JSON; for text that is not JSON the parser's own error
// comes before it could nest any deeper than counted here.
bool json_nests_deeper_than(std::string_view text, std::size_t limit = json_depth_limit);

// The reader's description of a document refused for its depth.
std::string json_depth_fault(std::size_t limit = json_depth_limit);

}  // namespace rackward
