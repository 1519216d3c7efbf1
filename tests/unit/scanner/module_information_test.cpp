// Module information read member by member gives what a parse of the whole document gives: the
// same values for duplicate, nested and non-string members, and nothing for text that is not one
// JSON object.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/json_depth.hpp"
#include "scanner/bundle_metadata.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

std::optional<std::string> first_nonblank(const nlohmann::json& object, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) continue;
    if (auto cleaned = clean_nonempty(found->get_ref<const std::string&>())) return cleaned;
  }
  return std::nullopt;
}

// The reading through a parsed document, as the scan did it before.
BundleMetadata read_through_document(std::string_view text) {
  BundleMetadata metadata;
  if (json_nests_deeper_than(text)) return metadata;
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return metadata;
  if (const auto address = first_nonblank(document, {"URL", "url", "Website", "website"})) {
    metadata.domain = domain_from_url(*address);
  }
  metadata.vendor = first_nonblank(document, {"Vendor", "vendor", "Company", "company"});
  metadata.version = first_nonblank(document, {"Version", "version"});
  return metadata;
}

TEST(ModuleInformation, gives_what_a_parse_of_the_whole_document_gives) {
  const std::vector<std::string> texts = {
      R"({"Name": "Plugin 418", "Version": "1.0", "Factory Info": {"Vendor": "Valhalla DSP"}})",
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
  for (const auto& text : texts) {
    BundleMetadata read;
    read_module_information(text, read);
    const auto expected = read_through_document(text);
    EXPECT_EQ(read.domain, expected.domain) << text;
    EXPECT_EQ(read.vendor, expected.vendor) << text;
    EXPECT_EQ(read.version, expected.version) << text;
  }
}

TEST(ModuleInformation, fills_only_the_values_still_absent) {
  BundleMetadata metadata;
  metadata.vendor = "From Info.plist";
  read_module_information(R"({"Vendor": "Module", "Version": "4.0", "url": "http://module.example/a"})", metadata);
  EXPECT_EQ(metadata.vendor, "From Info.plist");
  EXPECT_EQ(metadata.version, "4.0");
  EXPECT_EQ(metadata.domain, "module.example");
}

}  // namespace
}  // namespace rackward
