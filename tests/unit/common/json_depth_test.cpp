// The JSON depth bound: brackets are counted outside strings only, and the limit itself is allowed.
#include "common/json_depth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rackward {
namespace {

std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JsonDepthTest, only_brackets_outside_strings_count_towards_the_depth) {
  struct Case {
    std::string text;
    bool too_deep;
  };
  const Case cases[] = {
      {"", false},
      {"7", false},
      {nested(64), false},
      {nested(65), true},
      {R"({"a":)" + nested(63) + "}", false},
      {R"({"a":)" + nested(64) + "}", true},
      {"[\"" + std::string(500, '[') + "\"]", false},
      {R"(["\"[[[[", ")" + nested(62) + "]", false},
      {R"(["\\")" + nested(64) + "]", true},
      {std::string(100, ']') + nested(64), false},
      {std::string(100'000, '{'), true},
  };
  for (const auto& [text, too_deep] : cases) {
    EXPECT_EQ(json_nests_deeper_than(text), too_deep) << text.substr(0, 80);
  }
  EXPECT_TRUE(json_nests_deeper_than(nested(3), 2));
  EXPECT_EQ(json_depth_fault(), "the document nests deeper than 64 levels");
}

}  // namespace
}  // namespace rackward
