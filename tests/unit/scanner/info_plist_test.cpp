// Reading Info.plist in both forms.
#include "scanner/info_plist.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bundle_fixtures.hpp"

namespace rackward {
namespace {

using test_support::binary_plist;
using test_support::xml_plist;

// A parameterised fixture: the INSTANTIATE_TEST_SUITE_P below runs every TEST_P here once with XML
// plists and once with binary plists, so each expectation must hold for both encodings.
class InfoPlistTest : public ::testing::TestWithParam<test_support::PlistForm> {
 protected:
  static std::string plist(std::string_view body) {
    // Wraps the same dictionary body in whichever encoding the current parameter names. GetParam
    // is static on the parameter interface, so this helper can be static too.
    return GetParam() == test_support::PlistForm::xml ? xml_plist(body) : binary_plist(body);
  }
};

TEST_P(InfoPlistTest, string_values_are_read_from_the_dictionary_and_the_first_audio_component) {
  const auto values = parse_info_plist(plist(R"(
    <key>AudioComponents</key>
    <array>
      <dict><key>name</key><string>Maker: Echo</string><key>manufacturer</key><string> Maker </string></dict>
      <dict><key>name</key><string>Second</string></dict>
    </array>
    <key>CFBundleDisplayName</key><string>Echo Display</string>
    <key>CFBundleName</key><string>Echo</string>
    <key>CFBundleShortVersionString</key><string>1.2.3</string>
    <key>CFBundleVersion</key><string>123</string>
    <key>CFBundleIdentifier</key><string>com.maker.echo</string>)"));
  ASSERT_TRUE(values.has_value());
  // Only the first AudioComponents entry counts, so "Second" never appears. The name keeps its
  // colon and maker prefix exactly as written.
  EXPECT_EQ(values->audio_component_name, "Maker: Echo");
  // The manufacturer comes back with its surrounding spaces, so this reader does not trim it.
  EXPECT_EQ(values->audio_component_manufacturer, " Maker ");
  EXPECT_EQ(values->display_name, "Echo Display");
  EXPECT_EQ(values->bundle_name, "Echo");
  EXPECT_EQ(values->short_version, "1.2.3");
  EXPECT_EQ(values->bundle_version, "123");
  EXPECT_EQ(values->identifier, "com.maker.echo");
}

TEST_P(InfoPlistTest, values_that_are_not_strings_count_as_absent) {
  const auto values = parse_info_plist(plist(R"(
    <key>AudioComponents</key>
    <array><string>not a dictionary</string><dict><key>name</key><string>Later</string></dict></array>
    <key>CFBundleDisplayName</key><integer>7</integer>
    <key>CFBundleName</key><dict><key>a</key><string>b</string></dict>
    <key>CFBundleShortVersionString</key><date>2020-01-01T00:00:00Z</date>
    <key>CFBundleVersion</key><true/>
    <key>cfbundleidentifier</key><string>wrong case</string>)"));
  ASSERT_TRUE(values.has_value());
  // The first AudioComponents element is a string, not a dictionary, so no name is read, even
  // though a later dictionary has one. The reader does not search past the first element.
  EXPECT_FALSE(values->audio_component_name.has_value());
  EXPECT_FALSE(values->display_name.has_value());
  EXPECT_FALSE(values->bundle_name.has_value());
  EXPECT_FALSE(values->short_version.has_value());
  EXPECT_FALSE(values->bundle_version.has_value());
  // Keys match case-sensitively, so the lower-case identifier key is ignored.
  EXPECT_FALSE(values->identifier.has_value());
}

// Runs each TEST_P above twice. The parameter reaches plist() through GetParam.
INSTANTIATE_TEST_SUITE_P(BothForms, InfoPlistTest,
                         ::testing::Values(test_support::PlistForm::xml, test_support::PlistForm::binary));

TEST(InfoPlistFileTest, a_top_level_other_than_a_dictionary_or_a_malformed_file_gives_nothing) {
  // Each input must give nullopt: empty text, non-plist text, a top-level array, a top-level
  // string, XML cut off mid-string, a binary header followed by garbage, and a real binary plist
  // truncated to its first 20 bytes.
  const std::string cases[] = {
      "",
      "not a plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>a</string></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>Echo",
      "bplist00\x01\x02garbage",
      binary_plist("<key>CFBundleName</key><string>Echo</string>").substr(0, 20),
  };
  // Streaming the bytes names the failing case in the test output.
  for (const auto& bytes : cases) EXPECT_FALSE(parse_info_plist(bytes).has_value()) << bytes;
}

TEST(InfoPlistFileTest, text_that_is_not_utf8_is_shown_with_replacement_characters) {
  const auto values = parse_info_plist(xml_plist("<key>CFBundleName</key><string>Echo\xff</string>"));
  ASSERT_TRUE(values.has_value());
  // The single invalid byte becomes the three-byte UTF-8 form of U+FFFD, rather than failing the
  // whole parse.
  EXPECT_EQ(values->bundle_name, "Echo\xef\xbf\xbd");
}

// This is the second element of each hand-assembled object list below. The literal is split
// because the letters C, F and B are hex digits and would otherwise extend the \x escape.
const std::string name_key =
    "\x5C"
    "CFBundleName";

// Builds depth empty arrays, each wrapped in the one before. For example, depth 2 gives
// <array><array></array></array>, and depth 0 gives an empty string.
std::string nested_arrays(int depth) {
  std::string body;
  for (int level = 0; level < depth; ++level) body += "<array>";
  for (int level = 0; level < depth; ++level) body += "</array>";
  return body;
}

TEST(InfoPlistBoundsTest, lists_that_would_expand_or_nest_without_bound_are_unreadable) {
  using test_support::assemble_binary_plist;
  // Seventy arrays, each holding only the next: no sharing, but deeper than the bound.
  std::vector<std::string> chain{"\xD1\x01\x02", name_key};
  // Each pushed object adds one nesting level. Seventy levels go past the depth that the
  // forty-level cases in the next test show is still read.
  for (int level = 0; level < 70; ++level) chain.push_back(std::string("\xA1") + static_cast<char>(3 + level));
  chain.emplace_back("\x51x");
  // Every case must fail as a whole. Forty levels each referring twice to the next would expand to
  // about 2^40 leaves if copied. The others are a self-reference, an out-of-range reference, a
  // length past the end, excess depth in each encoding, and an XML comment left open.
  const std::pair<std::string, std::string> cases[] = {
      {"forty arrays each referring twice to the next", test_support::shared_reference_plist(40)},
      {"an array that holds itself", assemble_binary_plist({"\xD1\x01\x02", name_key, "\xA1\x02"})},
      {"a reference past the last object", assemble_binary_plist({"\xD1\x01\x07", name_key})},
      {"a string longer than the file", assemble_binary_plist({"\xD1\x01\x02", name_key, "\x5F\x10\x7Fshort"})},
      {"seventy arrays nested one in the next", assemble_binary_plist(chain)},
      {"XML nested 100,000 deep", xml_plist("<key>CFBundleName</key>" + nested_arrays(100'000))},
      {"XML whose comment never ends", xml_plist("<key>CFBundleName</key><string>Echo</string><!-- ")},
  };
  for (const auto& [description, bytes] : cases) EXPECT_FALSE(parse_info_plist(bytes).has_value()) << description;
}

TEST(InfoPlistBoundsTest, strings_shared_between_keys_and_moderate_nesting_are_still_read) {
  // Plist writers store an equal string once and refer to it from every key that holds it.
  const auto shared = test_support::assemble_binary_plist({"\xD2\x01\x02\x03\x03", name_key,
                                                           "\x5F\x10\x13"
                                                           "CFBundleDisplayName",
                                                           "\x54"
                                                           "Echo"});
  // One string object is shared by both keys. A single shared reference is read normally, unlike
  // the doubling chain in the previous test.
  const auto values = parse_info_plist(shared);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->bundle_name, "Echo");
  EXPECT_EQ(values->display_name, "Echo");

  // Forty nested arrays under an unrelated key come before CFBundleName. The reader must pass
  // through that depth and still reach the later key, and the same body is checked in binary form
  // below.
  const auto nested = parse_info_plist(
      xml_plist("<key>Deep</key>" + nested_arrays(40) + "<key>CFBundleName</key><string>Echo</string>"));
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->bundle_name, "Echo");
  const auto nested_binary = parse_info_plist(
      binary_plist("<key>Deep</key>" + nested_arrays(40) + "<key>CFBundleName</key><string>Echo</string>"));
  ASSERT_TRUE(nested_binary.has_value());
  EXPECT_EQ(nested_binary->bundle_name, "Echo");
}

}  // namespace
}  // namespace rackward
