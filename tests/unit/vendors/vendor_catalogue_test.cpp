// Catalogue validation with its three messages, usable rows, the manifest and its comparison,
// and the cache paths in the application data folder.
#include "vendors/vendor_catalogue.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/application_folders.hpp"
#include "vendor_test_support.hpp"
#include "vendors/vendor_catalogue_document.hpp"

namespace rackward {
namespace {

using test_support::catalogue_text;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::vendor_row;
using test_support::write_file;

// A row that passes the usability check on its display name and domain alone. Cases put it first
// so that a fault in the following entry is reported as "entry 2", which shows entries are counted
// from 1.
const std::string usable_row =
    R"({"display_name": "FabFilter", "domain": "fabfilter.com", "download_url": "", "aliases": []})";

// Each text must fail with exactly this message. There are three shapes. An empty list gives the
// empty message, even with blanks around it. A list with no usable rows gives the
// no-usable-entries message. Anything else is "invalid", followed by an entry-level, member-level
// or parser-level detail.
TEST(ValidateVendorAliasJson, reports_each_fault_with_its_exact_message) {
  struct ValidationCase {
    std::string text;
    std::string message;
  };
  // A blank display name fails as unusable, not invalid. So does a blank domain with no download
  // page and no aliases. A missing or mistyped member, a duplicate member, a non-object entry, a
  // non-list document, trailing content after the list and a leading byte sequence before it are
  // all reported as invalid.
  const ValidationCase cases[] = {
      {"[]", "Vendor alias JSON is empty."},
      {" \n[ ]\t", "Vendor alias JSON is empty."},
      {R"([{"display_name": "  ", "domain": "example.com", "download_url": "https://example.com", "aliases": ["x"]}])",
       "Vendor alias JSON did not contain any usable vendor entries."},
      {R"([{"display_name": "Bare", "domain": " ", "download_url": "", "aliases": []}])",
       "Vendor alias JSON did not contain any usable vendor entries."},
      {R"([{"display_name": "FabFilter", "domain": "fabfilter.com", "download_url": ""}])",
       "Vendor alias JSON is invalid: entry 1: missing member \"aliases\""},
      {"[" + usable_row + R"(, {"display_name": "A", "domain": "a.com", "download_url": "", "aliases": [1]}])",
       "Vendor alias JSON is invalid: entry 2: member \"aliases\" is not a list of texts"},
      {R"([{"display_name": null, "domain": "", "download_url": "", "aliases": []}])",
       "Vendor alias JSON is invalid: entry 1: member \"display_name\" is not a text"},
      {R"([{"display_name": "A", "domain": "a.com", "domain": "b.com", "download_url": "", "aliases": []}])",
       "Vendor alias JSON is invalid: duplicate member \"domain\""},
      {"[" + usable_row + ", 3]", "Vendor alias JSON is invalid: entry 2: not an object"},
      {"{}", "Vendor alias JSON is invalid: the document is not a list of vendor entries"},
      {"[",
       "Vendor alias JSON is invalid: parse error at line 1, column 2: syntax error while parsing value - unexpected "
       "end of input; expected '[', '{', or a literal"},
      {"[] []",
       "Vendor alias JSON is invalid: parse error at line 1, column 4: syntax error while parsing value - unexpected "
       "'['; expected end of input"},
      {"\xEF\xBB\xBF[]", "Vendor alias JSON is invalid: syntax error at line 1, column 1: unexpected byte order mark"},
  };
  // ASSERT_FALSE ends the case before error() is read, so the message is only taken from a failed
  // result.
  for (const auto& example : cases) {
    const auto result = validate_vendor_alias_json(example.text);
    ASSERT_FALSE(result.ok()) << example.text;
    EXPECT_EQ(result.error(), example.message) << example.text;
  }
}

TEST(ValidateVendorAliasJson, invalid_utf8_makes_the_document_invalid) {
  // The display name holds an escaped byte that is not valid UTF-8. Only the common prefix is
  // checked, not the parser's detail after it.
  const auto result = validate_vendor_alias_json(
      "[{\"display_name\": \"Caf\xE9\", \"domain\": \"\", \"download_url\": \"\", \"aliases\": [\"x\"]}]");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Vendor alias JSON is invalid: ")) << result.error();
}

// Validation returns every row in document order, including the first one with a blank name, and
// keeps that name untrimmed. The document still passes because the second row is usable. The
// unknown "comment" member with an object value is ignored rather than rejected.
TEST(ValidateVendorAliasJson, gives_every_row_in_document_order_unusable_rows_and_unknown_members_included) {
  const auto result = validate_vendor_alias_json(R"([
    {"display_name": " ", "domain": "", "download_url": "", "aliases": []},
    {"display_name": "FabFilter", "domain": "fabfilter.com", "download_url": "https://fabfilter.com/download",
     "aliases": ["FabFilter", "proq"], "comment": {"ignored": true}}
  ])");
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result.value().size(), 2U);
  EXPECT_EQ(result.value()[0].display_name, " ");
  EXPECT_EQ(result.value()[1].display_name, "FabFilter");
  EXPECT_EQ(result.value()[1].domain, "fabfilter.com");
  EXPECT_EQ(result.value()[1].download_url, "https://fabfilter.com/download");
  EXPECT_EQ(result.value()[1].aliases, (std::vector<std::string>{"FabFilter", "proq"}));
}

TEST(IsUsableVendorRow, needs_a_display_name_and_a_domain_a_download_page_or_any_alias) {
  // Expected rules, case by case. Whitespace-only domain and download page with no aliases give an
  // unusable row. A single empty alias is enough, because any alias counts. A domain alone or a
  // download page alone is enough. A blank display name fails however complete the rest is. A name
  // built only from the escaped characters in the last case counts as blank too.
  const std::pair<VendorInfo, bool> cases[] = {
      {vendor_row("Bare", " ", "\t", {}), false},
      {vendor_row("Bare", "", "", {""}), true},
      {vendor_row("Bare", "bare.com", "", {}), true},
      {vendor_row("Bare", "", "https://bare.com", {}), true},
      {vendor_row("  ", "bare.com", "https://bare.com", {"Bare"}), false},
      {vendor_row("\u00A0\u3000", "bare.com", "", {}), false},
  };
  for (const auto& [row, usable] : cases) {
    EXPECT_EQ(is_usable_vendor_row(row), usable) << '"' << row.display_name << "\" " << row.aliases.size();
  }
}

TEST(ParseVendorAliasManifest, reads_an_unsigned_version_and_optional_texts) {
  // The version is read as an unsigned 64-bit value, so its largest value is accepted as is. The
  // unknown member "n" is ignored.
  const auto full = parse_vendor_alias_manifest(
      R"({"version": 18446744073709551615, "updated_at": "2024-05-01T10:00:00Z", "url": "https://x/v.json", "n": 1})");
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full.value().version, 18446744073709551615ULL);
  EXPECT_EQ(full.value().updated_at, "2024-05-01T10:00:00Z");
  EXPECT_EQ(full.value().url, "https://x/v.json");

  // An absent member and an explicit null both give std::nullopt for updated_at and url.
  for (const std::string text : {R"({"version": 7})", R"({"version": 7, "updated_at": null, "url": null})"}) {
    const auto bare = parse_vendor_alias_manifest(text);
    ASSERT_TRUE(bare.ok()) << text << ": " << bare.error();
    EXPECT_EQ(bare.value().version, 7U);
    EXPECT_EQ(bare.value().updated_at, std::nullopt);
    EXPECT_EQ(bare.value().url, std::nullopt);
  }
}

// Negative, fractional, quoted and one-past-the-64-bit-maximum versions all share one message. A
// missing version is reported even when other members are present. Unlike validation messages,
// these carry no "Vendor alias JSON" prefix.
TEST(ParseVendorAliasManifest, refuses_a_version_that_is_not_an_unsigned_whole_number_and_other_faults) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"version": -1})", "member \"version\" is not an unsigned whole number"},
      {R"({"version": 7.5})", "member \"version\" is not an unsigned whole number"},
      {R"({"version": "7"})", "member \"version\" is not an unsigned whole number"},
      {R"({"version": 18446744073709551616})", "member \"version\" is not an unsigned whole number"},
      {R"({"updated_at": "x"})", "missing member \"version\""},
      {R"({"version": 7, "updated_at": 3})", "member \"updated_at\" is neither a text nor null"},
      {R"({"version": 7, "url": ["x"]})", "member \"url\" is neither a text nor null"},
      {R"({"version": 7, "version": 8})", "duplicate member \"version\""},
      {"[7]", "the document is not an object"},
  };
  for (const auto& [text, message] : cases) {
    const auto result = parse_vendor_alias_manifest(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error(), message) << text;
  }
}

// The rule these cases pin down: versions must be equal. When the published manifest has an
// updated_at, the cached one must equal it exactly, so a trailing space breaks the match. When the
// published one has none, the cached time is ignored. The url is never compared.
TEST(VendorManifestMatches, needs_equal_versions_and_the_published_time_when_there_is_one) {
  struct ManifestCase {
    VendorAliasManifest cached;
    VendorAliasManifest published;
    bool matches;
  };
  const ManifestCase cases[] = {
      {{7, std::nullopt, std::nullopt}, {7, "2024-05-01", std::nullopt}, false},
      {{7, std::nullopt, std::nullopt}, {7, std::nullopt, std::nullopt}, true},
      {{7, "anything", std::nullopt}, {7, std::nullopt, "https://elsewhere"}, true},
      {{7, "2024-05-01", std::nullopt}, {7, "2024-05-01", std::nullopt}, true},
      {{7, "2024-05-01", std::nullopt}, {7, "2024-05-01 ", std::nullopt}, false},
      {{6, std::nullopt, std::nullopt}, {7, std::nullopt, std::nullopt}, false},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(vendor_manifest_matches(example.cached, example.published), example.matches)
        << example.cached.version << " " << example.cached.updated_at.value_or("none") << " / "
        << example.published.version << " " << example.published.updated_at.value_or("none");
  }
}

TEST(VendorAliasCachePaths, lie_side_by_side_in_the_application_data_folder) {
  // Both variables point at a path with a space that does not exist. The folder is still resolved,
  // so resolving it does not need the folder to exist.
  const ScopedEnvironmentVariable home("HOME", "/nowhere/at all");
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", "/nowhere/at all/data");
  const auto folder = application_data_folder();
  ASSERT_TRUE(folder.has_value());
  // Both cache files are direct children of that same folder.
  EXPECT_EQ(vendor_alias_cache_path(), *folder / "vendor_aliases.json");
  EXPECT_EQ(vendor_alias_manifest_cache_path(), *folder / "vendor_aliases_manifest.json");
}

// A fresh temporary home means no cache file exists yet, so the first check must be false.
TEST(CachedVendorAliasesAreValid, holds_only_for_a_readable_cache_that_passes_validation) {
  const TemporaryFolder home;
  const ScopedEnvironmentVariable environment("HOME", home.path().string());
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", (home.path() / "data").string());
  const auto cache = *application_data_folder() / "vendor_aliases.json";
  EXPECT_FALSE(cached_vendor_aliases_are_valid()) << "no cache file";

  // One usable row is valid. An empty list, a list holding only an unusable row, and truncated
  // JSON are not. The same file is overwritten for each case.
  const std::pair<std::string, bool> cases[] = {
      {catalogue_text({vendor_row("FabFilter", "fabfilter.com", "", {})}), true},
      {"[]", false},
      {catalogue_text({vendor_row(" ", "fabfilter.com", "", {})}), false},
      {"[{", false},
  };
  for (const auto& [text, valid] : cases) {
    write_file(cache, text);
    EXPECT_EQ(cached_vendor_aliases_are_valid(), valid) << text;
  }

  // Replacing the file with a directory of the same name makes reading fail, and that must give
  // false.
  std::filesystem::remove(cache);
  std::filesystem::create_directory(cache);
  EXPECT_FALSE(cached_vendor_aliases_are_valid()) << "a folder in place of the cache";
}

}  // namespace
}  // namespace rackward
