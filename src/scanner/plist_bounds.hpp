// A look at a property list's shape before the plist library reads it. The library expands a
// binary list's object references as it meets them, so objects shared through several references
// grow exponentially, and it reads nesting recursively, so a deep list overflows the stack. A list
// refused here is treated like any unreadable Info.plist.
#pragma once

#include <cstddef>
#include <string_view>

namespace rackward {

struct PlistBounds {
  std::size_t max_depth = 64;
  std::size_t max_nodes = 100'000;              // values of the list once every reference is expanded
  std::size_t max_expanded_bytes = 16U << 20U;  // their payload bytes, counted the same way
};

// Binary lists (beginning "bplist00") are checked object by object: the trailer, the offset table,
// every reference, and that no array, set or dictionary is reached through more than one
// reference (which also rules out cycles). Any other text is checked as XML for the nesting of its
// array and dictionary elements.
bool plist_is_within_bounds(std::string_view bytes, const PlistBounds& bounds = {});

}  // namespace rackward
