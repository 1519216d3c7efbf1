// Looking evidence up in the catalogue, and resolving a plug-in's vendor fields from its evidence.
#include "vendors/vendor_matching.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vendor_test_support.hpp"

namespace rackward {
namespace {

using test_support::catalogue_text;
using test_support::TemporaryFolder;
using test_support::vendor_row;
using test_support::write_file;

// Base for fallback reinstall links. The expected URLs show the query appended as "?q=", with its
// words joined by %20 and ending in "plugin".
constexpr const char* search_page = "https://search.example/search";

// Rows that reproduce the catalogue's hard cases: three rows on one shared domain, with the
// company's own row last, and a vendor whose name starts another vendor's name.
const std::vector<VendorInfo> fixture_rows = {
    vendor_row("Brainworx", "plugin-alliance.com", "https://www.plugin-alliance.com/en/account/downloads.html",
               {"Brainworx", "plugin-alliance.com", "plugin-alliance", "brainworx", "bx_", "brainworx bx"}),
    vendor_row("Neold", "plugin-alliance.com", "https://www.plugin-alliance.com/en/account/downloads.html",
               {"Neold", "plugin-alliance.com", "plugin-alliance", "neold"}),
    vendor_row("FabFilter", "fabfilter.com", "https://www.fabfilter.com/download",
               {"FabFilter", "fabfilter.com", "fabfilter", "proq", "pro-q", "saturn", "twin"}),
    vendor_row("Native Instruments", "native-instruments.com", "https://www.native-instruments.com/en/specials/",
               {"Native Instruments", "native-instruments.com", "native-instruments", "kontakt", "massive"}),
    vendor_row(
        "Plugin Alliance", "plugin-alliance.com", "https://www.plugin-alliance.com/en/account/downloads.html",
        {"Plugin Alliance", "plugin-alliance.com", "plugin-alliance", "pluginalliance", "plugin alliance", "elysia"}),
    vendor_row("TAL Software", "tal-software.com", "https://tal-software.com/downloads",
               {"TAL Software", "tal-software.com", "tal-software", "tal"}),
    vendor_row("Waves", "waves.com", "https://www.waves.com/downloads/central", {"Waves", "waves.com", "waves"}),
    vendor_row("Wavesfactory", "wavesfactory.com", "https://www.wavesfactory.com/",
               {"Wavesfactory", "wavesfactory.com", "wavesfactory", "trackspacer"}),
    vendor_row("Homepage Only", "homepage-only.example", "   ", {"Homepage Only"}),
    vendor_row("Quorvin Plugins", "", "",
               {"Quorvin Plugins", "quorvin plugins", "Dravel", "Q.V.X-12", "QVX-12", "QVX12", "Trelm"}),
};

// A catalogue cache whose only candidate file is the fixture, counting how often it searches.
class VendorMatching : public ::testing::Test {
 protected:
  // The fixture file is written in the constructor body, before any test looks a value up. The
  // catalogue only searches its places when a lookup first needs it.
  VendorMatching() { write_file(folder_.path() / "vendor_aliases.json", catalogue_text(fixture_rows)); }
  // The callback counts each search, so tests can tell whether the catalogue was loaded. It names
  // only the first place, the fixture file, and leaves the other two empty. It is declared before
  // folder_, but it only reads folder_ when called, which is after construction.
  VendorCatalogueCache catalogue_{[this] {
    ++searches_;
    return CatalogueSearchPlaces{folder_.path() / "vendor_aliases.json", std::nullopt, std::nullopt};
  }};
  TemporaryFolder folder_;
  int searches_ = 0;
};

// Display-name equality is checked over all rows before any alias equality. So the third row
// sharing the domain wins even though the two earlier rows hold an equal alias form. An exact
// display name also beats a longer candidate of a later row that contains the value.
TEST_F(VendorMatching, a_display_name_beats_an_equal_alias_of_an_earlier_row_and_a_longer_containing_candidate) {
  const std::pair<std::string, std::string> cases[] = {
      // "pluginalliance" equals the display name of the third row sharing the domain, an alias of
      // the first two, and is contained in the longer shared domain of the first row.
      {"Plugin Alliance", "Plugin Alliance"},
      {"plugin-alliance", "Plugin Alliance"},
      // The domain of Wavesfactory is longer and contains the evidence.
      {"Waves", "Waves"},
      {"waves", "Waves"},
      {"Neold", "Neold"},
  };
  for (const auto& [value, display_name] : cases) {
    // Confidence and source label are passed through and play no part in choosing the row.
    const auto match = lookup_vendor(catalogue_, value, 100, "plugin_metadata_vendor");
    ASSERT_TRUE(match.has_value()) << value;
    EXPECT_EQ(match->vendor.display_name, display_name) << value;
  }
}

// Each value's matching form equals some candidate of its row, a domain, an alias or a dotted
// code, regardless of case. So the earliest row holding that candidate wins before containment is
// tried.
TEST_F(VendorMatching, without_an_equal_display_name_the_earliest_row_with_an_equal_candidate_wins) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://www.plugin-alliance.com", "Brainworx"},
      {"bx_", "Brainworx"},
      {"Brainworx BX", "Brainworx"},
      {"Wavesfactory.com", "Wavesfactory"},
      {"trackspacer", "Wavesfactory"},
      {"Q.V.X-12", "Quorvin Plugins"},
  };
  for (const auto& [value, display_name] : cases) {
    const auto match = lookup_vendor(catalogue_, value, 90, "bundle_identifier");
    ASSERT_TRUE(match.has_value()) << value;
    EXPECT_EQ(match->vendor.display_name, display_name) << value;
  }
}

// The last step scores each candidate that lies in the value, or holds the value, by its length.
// Only a strictly longer candidate replaces the best so far, so an equally long candidate in a
// later row loses.
TEST_F(VendorMatching, otherwise_the_longest_containing_or_contained_candidate_wins_and_the_earliest_row_on_ties) {
  const std::pair<std::string, std::string> cases[] = {
      {"Pro-Q 3", "FabFilter"},
      {"Kontakt 7", "Native Instruments"},
      {"com.fabfilter.ProQ3", "FabFilter"},
      {"Waves Tune Real-Time", "Waves"},
      // "massive" (7) is longer than "saturn" (6), though FabFilter comes first.
      {"Saturn Massive Bundle", "Native Instruments"},
      // "elysia" and "saturn" are equally long: the earlier row wins.
      {"Elysia Saturn Bundle", "FabFilter"},
      // Contained in a candidate: "avesfact" lies inside Wavesfactory's domain.
      {"avesfact", "Wavesfactory"},
      // There is no minimum length: "tal" lies in the word digital.
      {"Some Digital Thing", "TAL Software"},
  };
  for (const auto& [value, display_name] : cases) {
    const auto match = lookup_vendor(catalogue_, value, 40, "plugin_name");
    ASSERT_TRUE(match.has_value()) << value;
    EXPECT_EQ(match->vendor.display_name, display_name) << value;
  }
}

TEST_F(VendorMatching, a_match_carries_a_copy_of_the_row_and_the_value_label_and_confidence_as_given) {
  // The value keeps its surrounding blanks in the match, while only its form is used for matching.
  // The row comes back whole, with all seven aliases of the fixture row.
  const auto match = lookup_vendor(catalogue_, "  Pro-Q 3 ", 40, "filename");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->vendor.display_name, "FabFilter");
  EXPECT_EQ(match->vendor.domain, "fabfilter.com");
  EXPECT_EQ(match->vendor.download_url, "https://www.fabfilter.com/download");
  EXPECT_EQ(match->vendor.aliases.size(), 7U);
  EXPECT_EQ(match->value, "  Pro-Q 3 ");
  EXPECT_EQ(match->source, "filename");
  EXPECT_EQ(match->confidence, 40);
}

TEST_F(VendorMatching, rejected_values_and_values_without_a_matching_form_find_nothing_without_loading_the_catalogue) {
  // These are refused before the catalogue is needed. They are punctuation only, empty, blank,
  // names the filter rejects, the "Unknown vendor" placeholder, and text whose matching form is
  // empty. That is why searches_ stays 0.
  for (const std::string value : {"---", "", "  ", "JUCE", "NIMA", "Unknown vendor", "\u00C9\u00E9"}) {
    EXPECT_FALSE(lookup_vendor(catalogue_, value, 100, "plugin_metadata_vendor").has_value()) << value;
  }
  EXPECT_EQ(searches_, 0);
  // A value with a usable form that matches nothing still loads the catalogue, and loads it only
  // once.
  EXPECT_FALSE(lookup_vendor(catalogue_, "Zyzzyx", 40, "plugin_name").has_value());
  EXPECT_EQ(searches_, 1);
}

// The metadata vendor matches at confidence 100, so it is selected. Sources start with one
// selection line, then list every evidence item as "source: value" in the given order. This
// includes the bundle identifier, whose match names another row at a lower confidence.
TEST_F(VendorMatching, resolving_takes_the_metadata_vendor_and_lists_the_match_and_every_candidate) {
  const std::vector<VendorEvidence> evidence = {
      {"Waves", "plugin_metadata_vendor", 100},
      {"com.wavesfactory.trackspacer", "bundle_identifier", 90},
      {"Waves", "install_path", 70},
      {"Tune", "plugin_name", 40},
      {"Tune.vst3", "filename", 40},
  };
  const auto fields = resolve_vendor(catalogue_, search_page, evidence, "Tune", "Waves", std::nullopt);
  EXPECT_EQ(fields.vendor, "Waves");
  EXPECT_EQ(fields.vendor_domain, "waves.com");
  EXPECT_EQ(fields.reinstall_url, "https://www.waves.com/downloads/central");
  EXPECT_EQ(fields.vendor_confidence, 100);
  EXPECT_EQ(fields.vendor_sources, (std::vector<std::string>{
                                       "selected Waves from plugin_metadata_vendor at confidence 100",
                                       "plugin_metadata_vendor: Waves",
                                       "bundle_identifier: com.wavesfactory.trackspacer",
                                       "install_path: Waves",
                                       "plugin_name: Tune",
                                       "filename: Tune.vst3",
                                   }));
}

// The first match is replaced only on strictly greater confidence. In the second case both items
// score 40, so the first item's row stays. In the last case the first item matches nothing, so the
// later filename match at 40 is selected.
TEST_F(VendorMatching, a_later_match_replaces_the_selected_one_only_with_a_greater_confidence) {
  struct ResolveCase {
    std::vector<VendorEvidence> evidence;
    std::string vendor;
    int confidence;
  };
  const ResolveCase cases[] = {
      {{{"Kontakt", "plugin_name", 40}, {"com.fabfilter.x", "bundle_identifier", 90}}, "FabFilter", 90},
      {{{"Kontakt", "plugin_name", 40}, {"Saturn.vst3", "filename", 40}}, "Native Instruments", 40},
      {{{"LANDR", "known_product_line_or_path", 98}, {"Waves", "plugin_metadata_vendor", 100}}, "Waves", 100},
      {{{"Zyzzyx", "plugin_name", 40}, {"Trelm.vst3", "filename", 40}}, "Quorvin Plugins", 40},
  };
  for (const auto& example : cases) {
    const auto fields = resolve_vendor(catalogue_, search_page, example.evidence, "X", std::nullopt, std::nullopt);
    EXPECT_EQ(fields.vendor, example.vendor) << example.evidence.front().value;
    EXPECT_EQ(fields.vendor_confidence, example.confidence) << example.evidence.front().value;
  }
}

TEST_F(VendorMatching, a_value_with_a_dot_that_matches_nothing_is_looked_up_again_as_its_domain) {
  // "trackspazz" holds no candidate and lies in none, but the domain "tracks.pa" lies in "trackspacer".
  const std::vector<VendorEvidence> evidence = {{"tracks.pa/zz", "plugin_metadata_url_or_domain", 92}};
  // The match found through the domain retry keeps the item's own confidence of 92, and the
  // sources still quote the original value.
  const auto fields = resolve_vendor(catalogue_, search_page, evidence, "Thing", std::nullopt, std::nullopt);
  EXPECT_EQ(fields.vendor, "Wavesfactory");
  EXPECT_EQ(fields.vendor_confidence, 92);
  EXPECT_EQ(fields.vendor_sources.front(), "selected Wavesfactory from plugin_metadata_url_or_domain at confidence 92");
  EXPECT_EQ(fields.vendor_sources.back(), "plugin_metadata_url_or_domain: tracks.pa/zz");
}

TEST_F(VendorMatching, without_a_match_the_vendor_falls_back_to_metadata_then_the_first_word_then_unknown) {
  struct FallbackCase {
    std::string plugin_name;
    std::optional<std::string> metadata_vendor;
    std::optional<std::string> metadata_domain;
    VendorFields expected;
  };
  const FallbackCase cases[] = {
      {"Zyzzyx",
       std::nullopt,
       std::nullopt,
       {"Unknown vendor", "", "https://search.example/search?q=Zyzzyx%20plugin", 0, {"plugin_name: Zyzzyx"}}},
      {"Zorp Synth",
       std::nullopt,
       std::nullopt,
       {"Zorp", "", "https://search.example/search?q=Zorp%20Zorp%20Synth%20plugin", 35, {"plugin_name: Zorp Synth"}}},
      // A metadata vendor that the filter rejects is passed over for the name.
      {"Zorp Synth",
       "JUCE",
       std::nullopt,
       {"Zorp", "", "https://search.example/search?q=Zorp%20Zorp%20Synth%20plugin", 35, {"plugin_name: Zorp Synth"}}},
      {"Zyzzyx",
       "Acme Sound Labs",
       "acme.example",
       {"Acme Sound Labs", "acme.example", "https://acme.example", 35, {"plugin_name: Zyzzyx"}}},
      {"Zyzzyx",
       std::nullopt,
       " ",
       {"Unknown vendor", " ", "https://search.example/search?q=Zyzzyx%20plugin", 0, {"plugin_name: Zyzzyx"}}},
      // The name is cleaned again before its first word is taken.
      {"Zorp Synth.vst3",
       std::nullopt,
       std::nullopt,
       {"Zorp",
        "",
        "https://search.example/search?q=Zorp%20Zorp%20Synth.vst3%20plugin",
        35,
        {"plugin_name: Zorp Synth.vst3"}}},
  };
  // Only the evidence lines appear in the sources here. No selection line is added when nothing
  // matched.
  for (const auto& example : cases) {
    const std::vector<VendorEvidence> evidence = {{example.plugin_name, "plugin_name", 40}};
    const auto fields = resolve_vendor(catalogue_, search_page, evidence, example.plugin_name, example.metadata_vendor,
                                       example.metadata_domain);
    EXPECT_EQ(fields.vendor, example.expected.vendor) << example.plugin_name;
    EXPECT_EQ(fields.vendor_domain, example.expected.vendor_domain) << example.plugin_name;
    EXPECT_EQ(fields.reinstall_url, example.expected.reinstall_url) << example.plugin_name;
    EXPECT_EQ(fields.vendor_confidence, example.expected.vendor_confidence) << example.plugin_name;
    EXPECT_EQ(fields.vendor_sources, example.expected.vendor_sources) << example.plugin_name;
  }
}

TEST_F(VendorMatching, the_reinstall_link_is_the_download_page_else_the_domain_else_a_search) {
  const std::pair<std::string, std::string> cases[] = {
      {"Kontakt", "https://www.native-instruments.com/en/specials/"},
      {"Homepage Only", "https://homepage-only.example"},
      {"Dravel", "https://search.example/search?q=Quorvin%20Plugins%20Dravel%20plugin"},
  };
  for (const auto& [name, reinstall_url] : cases) {
    const std::vector<VendorEvidence> evidence = {{name, "plugin_name", 40}};
    const auto fields = resolve_vendor(catalogue_, search_page, evidence, name, std::nullopt, "ignored.example");
    EXPECT_EQ(fields.reinstall_url, reinstall_url) << name;
  }
  const std::vector<VendorEvidence> quorvin = {{"Dravel", "plugin_name", 40}};
  // Even when the matched row has an empty domain, the metadata domain is not copied into
  // vendor_domain.
  EXPECT_EQ(resolve_vendor(catalogue_, search_page, quorvin, "Dravel", std::nullopt, "ignored.example").vendor_domain,
            "");
}

// The catalogue compiled into the program, found when no catalogue file is anywhere.
class CompiledInCatalogue : public ::testing::Test {
 protected:
  // Every search place is empty, so lookups fall back to the catalogue built into the program and
  // no file is read.
  VendorCatalogueCache catalogue_{[] { return CatalogueSearchPlaces{}; }};
};

// The built-in catalogue must give these values the same rows that the fixture's ordering rules
// give. Every case is checked through the metadata-vendor source at 100.
TEST_F(CompiledInCatalogue, resolves_the_largest_makers_to_their_own_rows) {
  const std::pair<std::string, std::string> cases[] = {
      {"Waves", "Waves"},       {"Plugin Alliance", "Plugin Alliance"}, {"Brainworx", "Brainworx"},
      {"Pro-Q 3", "FabFilter"}, {"Kontakt 7", "Native Instruments"},    {"Trelm", "Quorvin Plugins"},
  };
  for (const auto& [value, display_name] : cases) {
    const auto match = lookup_vendor(catalogue_, value, 100, "plugin_metadata_vendor");
    ASSERT_TRUE(match.has_value()) << value;
    EXPECT_EQ(match->vendor.display_name, display_name) << value;
  }
}

}  // namespace
}  // namespace rackward
