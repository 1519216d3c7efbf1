// Strict reading of the catalogue and manifest documents. The JSON reader keeps the last of two
// members with the same name; a document that repeats one is refused here instead, so that a
// row never silently loses one of its spellings.
#include "vendors/vendor_catalogue_document.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "common/json_depth.hpp"
#include "common/json_fault.hpp"
#include "common/unicode_text.hpp"

namespace rackward {
namespace {

using nlohmann::json;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The parsed document, or the description of the first fault, duplicate members included.
Outcome<json> parse_strict_json(std::string_view text) {
  if (text.starts_with(byte_order_mark)) {
    return Outcome<json>::failure("syntax error at line 1, column 1: unexpected byte order mark");
  }
  if (json_nests_deeper_than(text)) return Outcome<json>::failure(json_depth_fault());
  std::vector<std::set<std::string>> members_of_open_objects;
  std::optional<std::string> repeated_member;
  const json::parser_callback_t watch_members = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        members_of_open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!members_of_open_objects.empty()) members_of_open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        if (!members_of_open_objects.empty() && !repeated_member &&
            !members_of_open_objects.back().insert(parsed.get<std::string>()).second) {
          repeated_member = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    json document = json::parse(text.begin(), text.end(), watch_members);
    if (repeated_member) return Outcome<json>::failure("duplicate member \"" + *repeated_member + "\"");
    return document;
  } catch (const json::exception& fault) {
    return Outcome<json>::failure(json_fault_description(fault));
  }
}

std::string entry_fault(std::size_t index, const std::string& fault) {
  return "entry " + std::to_string(index + 1) + ": " + fault;
}

Outcome<std::string> text_member(const json& row, const char* name) {
  const auto member = row.find(name);
  if (member == row.end()) return Outcome<std::string>::failure(std::string("missing member \"") + name + "\"");
  if (!member->is_string()) return Outcome<std::string>::failure(std::string("member \"") + name + "\" is not a text");
  return member->get<std::string>();
}

Outcome<std::vector<std::string>> text_list_member(const json& row, const char* name) {
  using Texts = std::vector<std::string>;
  const auto member = row.find(name);
  if (member == row.end()) return Outcome<Texts>::failure(std::string("missing member \"") + name + "\"");
  const auto not_a_list = Outcome<Texts>::failure(std::string("member \"") + name + "\" is not a list of texts");
  if (!member->is_array()) return not_a_list;
  Texts texts;
  texts.reserve(member->size());
  for (const auto& element : *member) {
    if (!element.is_string()) return not_a_list;
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

Outcome<VendorInfo> read_row(const json& row) {
  if (!row.is_object()) return Outcome<VendorInfo>::failure("not an object");
  auto display_name = text_member(row, "display_name");
  if (!display_name.ok()) return Failure{display_name.error()};
  auto domain = text_member(row, "domain");
  if (!domain.ok()) return Failure{domain.error()};
  auto download_url = text_member(row, "download_url");
  if (!download_url.ok()) return Failure{download_url.error()};
  auto aliases = text_list_member(row, "aliases");
  if (!aliases.ok()) return Failure{aliases.error()};
  return VendorInfo{std::move(display_name).value(), std::move(domain).value(), std::move(download_url).value(),
                    std::move(aliases).value()};
}

Outcome<std::optional<std::string>> optional_text_member(const json& manifest, const char* name) {
  using OptionalText = std::optional<std::string>;
  const auto member = manifest.find(name);
  if (member == manifest.end() || member->is_null()) return OptionalText{};
  if (!member->is_string()) {
    return Outcome<OptionalText>::failure(std::string("member \"") + name + "\" is neither a text nor null");
  }
  return OptionalText{member->get<std::string>()};
}

}  // namespace

Outcome<std::vector<VendorInfo>> parse_vendor_catalogue(std::string_view text) {
  using Rows = std::vector<VendorInfo>;
  auto document = parse_strict_json(text);
  if (!document.ok()) return Failure{document.error()};
  if (!document.value().is_array()) return Outcome<Rows>::failure("the document is not a list of vendor entries");
  Rows rows;
  rows.reserve(document.value().size());
  for (std::size_t index = 0; index < document.value().size(); ++index) {
    auto row = read_row(document.value()[index]);
    if (!row.ok()) return Outcome<Rows>::failure(entry_fault(index, row.error()));
    rows.push_back(std::move(row).value());
  }
  return rows;
}

bool is_usable_vendor_row(const VendorInfo& row) {
  if (trim_whitespace(row.display_name).empty()) return false;
  return !trim_whitespace(row.domain).empty() || !trim_whitespace(row.download_url).empty() || !row.aliases.empty();
}

Outcome<VendorAliasManifest> parse_vendor_alias_manifest(std::string_view text) {
  auto document = parse_strict_json(text);
  if (!document.ok()) return Failure{document.error()};
  const json& manifest = document.value();
  if (!manifest.is_object()) return Outcome<VendorAliasManifest>::failure("the document is not an object");
  const auto version = manifest.find("version");
  if (version == manifest.end()) return Outcome<VendorAliasManifest>::failure("missing member \"version\"");
  if (!version->is_number_unsigned()) {
    return Outcome<VendorAliasManifest>::failure("member \"version\" is not an unsigned whole number");
  }
  auto updated_at = optional_text_member(manifest, "updated_at");
  if (!updated_at.ok()) return Failure{updated_at.error()};
  auto url = optional_text_member(manifest, "url");
  if (!url.ok()) return Failure{url.error()};
  return VendorAliasManifest{version->get<std::uint64_t>(), std::move(updated_at).value(), std::move(url).value()};
}

}  // namespace rackward
