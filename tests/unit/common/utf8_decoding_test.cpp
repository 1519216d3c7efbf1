// UTF-8 checks used on file names, HOME, scutil's output and osascript's error text.
#include <gtest/gtest.h>

#include <string>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
  std::string lossy;  // decode_utf8_lossy of bytes
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, only_well_formed_sequences_are_valid_and_each_broken_part_becomes_one_replacement) {
  EXPECT_EQ(is_utf8_text(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(text_from_bytes(GetParam().bytes), GetParam().lossy);
}

const std::string replacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    ::testing::Values(Utf8Case{"", true, ""}, Utf8Case{"Studio Mac\n", true, "Studio Mac\n"},
                      Utf8Case{"K\xC3\xBC"
                               "che \xE6\x97\xA5 \xF0\x9F\x8E\xB9",
                               true,
                               "K\xC3\xBC"
                               "che \xE6\x97\xA5 \xF0\x9F\x8E\xB9"},
                      Utf8Case{"a\xFF"
                               "b",
                               false, "a" + replacement + "b"},
                      Utf8Case{"\xC0\xAF", false, replacement + replacement},                    // overlong slash
                      Utf8Case{"\xED\xA0\x80", false, replacement + replacement + replacement},  // surrogate
                      Utf8Case{"\xF4\x90\x80\x80", false, replacement + replacement + replacement + replacement},
                      Utf8Case{"\xE6\x97", false, replacement},  // cut short: one maximal subpart
                      Utf8Case{"\xE6\x97x", false, replacement + "x"}));

struct TrimCase {
  std::string text;
  std::string trimmed;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, unicode_white_space_goes_from_both_ends_and_inner_spaces_stay) {
  EXPECT_EQ(std::string(trim_whitespace(GetParam().text)), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Texts, TrimTest,
                         ::testing::Values(TrimCase{"Studio Mac\n", "Studio Mac"}, TrimCase{" \t\r\n", ""},
                                           TrimCase{"\xC2\xA0J\xC3\xB6rg's  Mac\xE3\x80\x80", "J\xC3\xB6rg's  Mac"},
                                           TrimCase{"\xE2\x80\x83"
                                                    "A\xE2\x80\xA8",
                                                    "A"},
                                           TrimCase{"", ""}));

}  // namespace
}  // namespace rackward
