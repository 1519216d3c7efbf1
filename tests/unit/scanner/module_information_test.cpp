// Module information read member by member gives what a parse of the whole document gives: the
// same values for duplicate, nested and non-string members, the maker under "Factory Info" where
// the VST3 SDK writes it, and nothing for text that is not one JSON object. Commas that end a list,
// as the SDK writes them, are accepted, and nothing looser.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/json_depth.hpp"
#include "scanner/bundle_metadata.hpp"
#include "scanner/json_trailing_commas.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

// Tries keys in the given order and returns the first whose value is a string that clean_nonempty
// accepts. A missing key, a non-string value or a value it rejects falls through to the next key.
std::optional<std::string> first_nonblank(const nlohmann::json& object, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) continue;
    if (auto cleaned = clean_nonempty(found->get_ref<const std::string&>())) return cleaned;
  }
  return std::nullopt;
}

// The reading through a parsed document of strict JSON.
BundleMetadata read_through_document(std::string_view text) {
  BundleMetadata metadata;
  // Text that nests too deeply gives all fields absent before any parse. This lets the reference
  // agree with the member reader on the deeply nested cases without recursing into them.
  if (json_nests_deeper_than(text)) return metadata;
  // With exceptions disabled, a parse error returns a discarded value instead of throwing, and the
  // next line turns that into empty metadata. Duplicate members resolve however this parser
  // resolves them, and the member reader must agree.
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return metadata;
  const auto factory = document.find("Factory Info");
  // A Factory Info that is missing or not an object becomes an empty object, so the fallback
  // lookups below find nothing in it.
  const auto factory_info = factory != document.end() && factory->is_object() ? *factory : nlohmann::json::object();
  // Top-level address keys win, and Factory Info's URL is tried only when none of them holds a
  // usable string. For example, "no-dot" under URL counts as found, so the Factory Info URL in
  // that case is never consulted.
  auto address = first_nonblank(document, {"URL", "url", "Website", "website"});
  if (!address) address = first_nonblank(factory_info, {"URL"});
  if (address) metadata.domain = domain_from_url(*address);
  metadata.vendor = first_nonblank(document, {"Vendor", "vendor", "Company", "company"});
  if (!metadata.vendor) metadata.vendor = first_nonblank(factory_info, {"Vendor"});
  // The version is read only from the top level, never from Factory Info.
  metadata.version = first_nonblank(document, {"Version", "version"});
  return metadata;
}

// Starts from empty metadata, so every field the member reader leaves unset stays absent, matching
// the reference's defaults.
BundleMetadata read(std::string_view text) {
  BundleMetadata metadata;
  read_module_information(text, metadata);
  return metadata;
}

TEST(ModuleInformation, gives_what_a_parse_of_the_whole_document_gives) {
  const std::vector<std::string> texts = {
      R"({"Name": "Plugin 418", "Version": "1.0", "Factory Info": {"Vendor": "Valhalla DSP"}})",
      R"({"Factory Info": {"Vendor": " SDK Maker ", "URL": "http://www.sdkmaker.example", "E-Mail": "a@b.example"}})",
      R"({"Vendor": "Top", "URL": "no-dot", "Factory Info": {"Vendor": "Below", "URL": "https://below.example"}})",
      R"({"Factory Info": {"Vendor": 1, "URL": ["https://list.example"]}, "Company": "Company"})",
      R"({"Factory Info": {"Vendor": "First"}, "Factory Info": {"URL": "https://last.example"}})",
      R"({"Factory Info": {"Vendor": "Object"}, "Factory Info": "text"})",
      R"({"Factory Info": ["Vendor", "in a list"], "Classes": [{"Vendor": "class"}]})",
      R"({"Factory Info": {"Vendor": "Was", "Vendor": {"nested": "object"}, "Flags": {"Vendor": "deeper"}}})",
      R"({"Other": {"Factory Info": {"Vendor": "not at the top"}}, "factory info": {"Vendor": "other case"}})",
      R"({"Vendor": "First", "Vendor": "Last", "version": " 2.1 ", "URL": "https://www.maker.example/x"})",
      R"({"Vendor": "Kept", "Vendor": {"nested": "object"}, "Company": "Company Ltd"})",
      R"({"Vendor": 7, "vendor": ["list"], "Company": null, "company": "  ", "Version": true, "version": 1.5})",
      R"({"url": "no-dot", "Website": "site.example", "Vendor": "\u00c9diteur \"cit\u00e9\""})",
      R"({"Vendor": {"Vendor": "deep", "list": [{"Vendor": "deeper"}]}, "version": "3"})",
      R"({"VENDOR": "capitals", "vendor ": "blank after"})",
      R"({})",
      R"(["Vendor", "not an object"])",
      R"("Vendor")",
      R"({"Vendor": "trailing"} x)",
      R"({"Vendor": "unterminated")",
      R"({"Vendor": "a", /* comment */ "Version": "1"})",
      R"({"Version": 1e999, "Vendor": "overflow"})",
      "",
      "{\"Vendor\": \"\xFF\"}",
      std::string(100, '[') + std::string(100, ']'),
      R"({"Vendor": "deep", "x": )" + std::string(70, '[') + std::string(70, ']') + "}",
  };
  // Both readings must agree field by field on every text, including duplicate, non-string,
  // malformed and overly deep input.
  for (const auto& text : texts) {
    const auto member_by_member = read(text);
    const auto expected = read_through_document(text);
    EXPECT_EQ(member_by_member.domain, expected.domain) << text;
    EXPECT_EQ(member_by_member.vendor, expected.vendor) << text;
    EXPECT_EQ(member_by_member.version, expected.version) << text;
  }
  // This text has no top-level maker or address, so both come from Factory Info, and the domain is
  // the host of its http URL.
  const auto factory =
      read(R"({"Version": "3.7.10.0", "Factory Info": {"Vendor": "Maker", "URL": "http://maker.example"}})");
  EXPECT_EQ(factory.vendor, "Maker");
  EXPECT_EQ(factory.domain, "maker.example");
  EXPECT_EQ(factory.version, "3.7.10.0");
}

TEST(ModuleInformation, commas_that_end_a_list_are_accepted_and_nothing_looser) {
  // Each text with commas after its last elements reads as the strict text does.
  const std::pair<std::string_view, std::string_view> accepted[] = {
      {R"({"Vendor": "Maker", "Version": "1.0",})", R"({"Vendor": "Maker", "Version": "1.0"})"},
      {"{\n  \"Factory Info\": {\n    \"Vendor\": \"Maker\",\n    \"Flags\": {\"Unicode\": true,\n    },\n  },\n}\n",
       R"({"Factory Info": {"Vendor": "Maker", "Flags": {"Unicode": true}}})"},
      {R"({"Classes": [{"Sub Categories": ["Fx", "Mono" , ], "Snapshots": [],}, ], "Vendor": "Maker"})",
       R"({"Classes": [{"Sub Categories": ["Fx", "Mono"], "Snapshots": []}], "Vendor": "Maker"})"},
      {R"({"Vendor": "Comma, ]}", "Version": "2",})", R"({"Vendor": "Comma, ]}", "Version": "2"})"},
      {R"({"Vendor": "Escaped \"quote\",", "x": [1,],})", R"({"Vendor": "Escaped \"quote\",", "x": [1]})"},
  };
  for (const auto& [relaxed, strict] : accepted) {
    const auto strict_reading = read(strict);
    // Without this check, a strict text that reads no vendor would let the relaxed comparison pass
    // trivially with two nullopts.
    ASSERT_TRUE(strict_reading.vendor.has_value()) << strict;
    EXPECT_EQ(read(relaxed).vendor, strict_reading.vendor) << relaxed;
    EXPECT_EQ(read(relaxed).version, strict_reading.version) << relaxed;
  }
  // Each refused text must give no vendor. The cases are a doubled, leading or lone comma, a comma
  // before a missing value, comments, single quotes, unquoted keys and a comma after the closing
  // brace.
  const std::string_view refused[] = {
      R"({"Vendor": "Maker",,})",
      R"({, "Vendor": "Maker"})",
      R"({"Vendor": "Maker", "x": [,]})",
      R"({"Vendor": "Maker", "x":,})",
      R"({"Vendor": "Maker", /* a comment */})",
      R"({"Vendor": "Maker", // a comment
      })",
      R"({'Vendor': 'Maker',})",
      R"({Vendor: "Maker",})",
      R"({"Vendor": "Maker",} ,)",
  };
  for (const auto text : refused) EXPECT_EQ(read(text).vendor, std::nullopt) << text;

  // without_trailing_commas removes each trailing comma and keeps the surrounding whitespace, as
  // "[1 ,\n\t]" shows. It gives nullopt for text with no comma to remove (a comma inside a string
  // does not count) and for a comma with no element before it.
  const std::pair<std::string_view, std::optional<std::string>> removals[] = {
      {R"({"a": [1, 2,], "b": {"c": "]",},})", R"({"a": [1, 2], "b": {"c": "]"}})"},
      {"[1 ,\n\t]", "[1 \n\t]"},
      {R"({"a": [1, 2], "b": ",]"})", std::nullopt},
      {"[,]", std::nullopt},
      {"[1,,]", std::nullopt},
  };
  for (const auto& [text, without] : removals) EXPECT_EQ(without_trailing_commas(text), without) << text;
}

TEST(ModuleInformation, fills_only_the_values_still_absent) {
  BundleMetadata metadata;
  metadata.vendor = "From Info.plist";
  // The lower-case url key supplies the domain. Only the vendor, already set, is left as it was.
  read_module_information(R"({"Vendor": "Module", "Version": "4.0", "url": "http://module.example/a"})", metadata);
  EXPECT_EQ(metadata.vendor, "From Info.plist");
  EXPECT_EQ(metadata.version, "4.0");
  EXPECT_EQ(metadata.domain, "module.example");
}

}  // namespace
}  // namespace rackward
