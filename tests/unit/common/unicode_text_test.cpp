// The text library: raw bytes as text, Unicode white space, splitting, case mapping, replacement.
#include "common/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

const std::string replacement = "\xEF\xBF\xBD";

TEST(UnicodeText, only_well_formed_utf8_is_text_and_each_maximal_invalid_part_becomes_one_replacement) {
  struct Case {
    std::string bytes;
    std::string text;  // what text_from_bytes gives; equal to bytes exactly when they are valid
  };
  const Case cases[] = {
      {"", ""},
      {"Studio Mac\n", "Studio Mac\n"},
      {"K\xC3\xBC"
       "che \xE6\x97\xA5 \xF0\x9F\x8E\xB9",
       "K\xC3\xBC"
       "che \xE6\x97\xA5 \xF0\x9F\x8E\xB9"},
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"a\xE2\x82"
       "b",
       "a" + replacement + "b"},
      {"\xC0\xAF", replacement + replacement},                                      // overlong slash
      {"\xC0\xA0", replacement + replacement},                                      // overlong blank
      {"\xED\xA0\x80", replacement + replacement + replacement},                    // surrogate
      {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // above U+10FFFF
      {"\xF0\x9F\x8E", replacement},                                                // cut short
      {"\xE6\x97x", replacement + "x"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(text_from_bytes(bytes), text) << bytes;
    EXPECT_EQ(is_utf8_text(bytes), bytes == text) << bytes;
  }
}

TEST(UnicodeText, trimming_removes_unicode_white_space_only_at_the_ends) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\u00a0a b\u2003\u3000\n", "a b"},
      {"\u00a0J\u00f6rg's  Mac\u3000", "J\u00f6rg's  Mac"},
      {"\u2003A\u2028", "A"},
      {"\u200b a", "\u200b a"},                    // a zero-width space is not white space
      {"\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"},  // nor is an overlong blank
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_whitespace(text), trimmed) << text;
  EXPECT_TRUE(is_blank("\u0085\u2028"));
  EXPECT_FALSE(is_blank("\xFF"));
}

TEST(UnicodeText, splitting_cuts_at_runs_of_unicode_white_space_and_drops_empty_pieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_at_whitespace("  Pro\u00a0\u00a0Q\n3 "), (Pieces{"Pro", "Q", "3"}));
  EXPECT_EQ(split_at_whitespace("a\xC0\xA0"
                                "b"),
            (Pieces{"a\xC0\xA0"
                    "b"}));
  EXPECT_EQ(split_at_whitespace(" \t"), Pieces{});
  EXPECT_EQ(strip_ascii_characters("([https://a.example].)", "!(),.:;?[]{}"), "https://a.example");
  EXPECT_EQ(strip_ascii_characters("...", "."), "");
}

TEST(UnicodeText, unicode_case_mapping_is_full_and_ascii_folding_touches_ascii_only) {
  struct Case {
    std::string text;
    std::string unicode_lower;
    std::string ascii_lower;
  };
  const Case cases[] = {
      {"/Library/\u00d6LAF/VST3", "/library/\u00f6laf/vst3", "/library/\u00d6laf/vst3"},
      {"\u212Aorg", "korg", "\u212Aorg"},                    // the Kelvin sign
      {"\u0130STANBUL", "i\u0307stanbul", "\u0130stanbul"},  // capital I with dot above
      {"A\xFF"
       "B",
       "a\xFF"
       "b",
       "a\xFF"
       "b"},
  };
  for (const auto& [text, unicode_lower, ascii_lower] : cases) {
    EXPECT_EQ(to_unicode_lower(text), unicode_lower) << text;
    EXPECT_EQ(to_ascii_lower(text), ascii_lower) << text;
  }
  EXPECT_EQ(to_unicode_upper("stra\u00dfe"), "STRASSE");
  EXPECT_EQ(upper_first_character("\u00dfeta"), "SSeta");
  EXPECT_EQ(upper_first_character("\u00e9cho x"), "\u00c9cho x");
  EXPECT_EQ(upper_first_character("impact 7"), "Impact 7");
  EXPECT_TRUE(equals_ignoring_ascii_case("HTTPS", "https"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\u00c9", "\u00e9"));
  EXPECT_FALSE(equals_ignoring_ascii_case("http", "https"));
}

TEST(UnicodeText, replacing_and_removing_go_left_to_right_without_overlaps) {
  struct Case {
    std::string text;
    std::string piece;
    std::string replacement;
    std::string replaced;
    std::string removed;
  };
  const Case cases[] = {
      {"a&b&c", "&", " and ", "a and b and c", "abc"},
      {"aaa", "aa", "a", "aa", "a"},
      {"a.v.vstst", ".vst", "", "a.vst", "a.vst"},  // a piece formed by a removal stays
      {"abc", "", "x", "abc", "abc"},               // an empty piece changes nothing
      {"abc", "z", "y", "abc", "abc"},
      {"ab-cd-ef-", "-", "", "abcdef", "abcdef"},
      {"--a", "-", "+", "++a", "a"},
  };
  for (const auto& example : cases) {
    auto replaced = example.text;
    replace_every(replaced, example.piece, example.replacement);
    EXPECT_EQ(replaced, example.replaced) << example.text;
    auto removed = example.text;
    remove_every(removed, example.piece);
    EXPECT_EQ(removed, example.removed) << example.text;
  }
}

}  // namespace
}  // namespace rackward
