// The text operations of vendor matching, each against a table of cases.
#include "vendors/vendor_text_operations.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rackward {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(NormalizeForMatch, keeps_only_ascii_letters_and_digits_after_dropping_schemes_and_company_words) {
  const TextCase cases[] = {
      {"Foo & Bar, Inc.", "fooandbar"},
      {"https://www.fabfilter.com", "fabfiltercom"},
      {"http://www.Example.ORG/path", "exampleorgpath"},
      {"X Corporation", "x"},
      {"Müller Audio", "mller"},
      {"Native Instruments GmbH", "nativeinstruments"},
      {"Acme Software Ltd.", "acme"},
      {"Sound Audio Music", "sound"},
      // The words go wherever they stand, and " inc" also out of a word that begins with inc.
      {"Big Audio Dynamite", "bigdynamite"},
      {"Big Incredible", "bigredible"},
      // Without a blank in front the word stays.
      {"Audio Damage", "audiodamage"},
      {"Pro-Q 3", "proq3"},
      {"---", ""},
      {"", ""},
      // Lower-casing happens before the words are removed, with full Unicode lower case: the
      // Kelvin sign becomes k.
      {"\u212Aorg AUDIO", "korg"},
      {"Zürich\u00A0Audio", "zrichaudio"},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(normalize_for_match(example.input), example.expected) << example.input;
  }
}

TEST(IsBadVendorValue, rejects_blanks_placeholders_tool_names_and_short_capital_codes_but_not_known_acronyms) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"   ", true},
      {"NIMA", true},
      {" NIMA ", true},
      {"EQ", true},
      {"A1", true},
      {"Unknown Vendor", true},
      {"UNKNOWN VENDOR", true},
      {"unknown", true},
      {"MANU", true},
      {"Manufacturer", true},
      {"PACE Anti-Piracy, Inc.", true},
      {"JUCE", true},
      {"Made with JUCE framework", true},
      {"iLok License Manager", true},
      {"Steinberg Media Technologies GmbH", true},
      {"KORG", false},
      {"UVI", false},
      {"LANDR", false},
      {" maat ", false},
      {"Nima", false},
      {"AB CD", false},
      {"Steinberg", false},
      {"ABCDEF", false},
      {"Vendors", false},
  };
  for (const auto& [input, bad] : cases) {
    EXPECT_EQ(is_bad_vendor_value(input), bad) << '"' << input << '"';
  }
}

TEST(CleanNonempty, trims_unicode_white_space_and_gives_none_when_nothing_remains) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {" FabFilter ", "FabFilter"},
      {"\u00A0Fab Filter\u3000\n", "Fab Filter"},
      {"\t \n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(clean_nonempty(input), expected) << '"' << input << '"';
  }
}

TEST(DomainFromUrl, strips_lower_case_schemes_and_www_cuts_at_the_first_slash_and_needs_a_dot) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://www.waves.com/downloads/central", "waves.com"},
      {"  http://Example.org  ", "example.org"},
      {"FabFilter.COM", "fabfilter.com"},
      // A scheme in capitals is not removed, so the text is cut to "HTTPS:" which has no dot.
      {"HTTPS://WWW.EXAMPLE.COM/x", std::nullopt},
      {"nodot", std::nullopt},
      {"localhost/some.page", std::nullopt},
      {"example.com:8080/path?q=1", "example.com:8080"},
      {"user@Example.com", "user@example.com"},
      {"com.fabfilter.ProQ3", "com.fabfilter.proq3"},
      {"MÜLLER.DE", "müller.de"},
      {"", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(domain_from_url(input), expected) << '"' << input << '"';
  }
}

}  // namespace
}  // namespace rackward
