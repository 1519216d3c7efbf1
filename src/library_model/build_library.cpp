// Merging the scanner's records by group key.
#include "library_model/build_library.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "common/unicode_text.hpp"
#include "library_model/library_names.hpp"
#include "library_model/library_vendors.hpp"
#include "library_model/model_values.hpp"

namespace rackward {
namespace {

struct VendorChoice {
  std::string vendor;
  std::string vendor_domain;
  std::string reinstall_url;
};

// The record's vendor, domain and link, except for the maker's own plug-ins.
VendorChoice apply_brand_rule(const nlohmann::json& record, std::string_view search_page) {
  // Name and path are joined with a space and lowercased, so a mark in either one, or across the
  // join, selects the fixed brand; its domain is empty and its link is a web search for the brand
  // and the name, or the file name when the record has no name.
  const auto name = text_of(member_of(record, "name"));
  const auto path = text_of(member_of(record, "path"));
  const auto haystack = to_unicode_lower(name + " " + path);
  for (const auto mark : {"quorvin plugins", "qvx-12", "trelm"}) {
    if (haystack.find(mark) != std::string::npos) {
      return {"Quorvin Plugins", "",
              web_search_url(search_page, "Quorvin Plugins", name.empty() ? file_name_from_path(path) : name)};
    }
  }
  // Any other record keeps its own vendor, domain and link; only an empty vendor becomes
  // unknown_vendor.
  auto vendor = text_of(member_of(record, "vendor"));
  if (vendor.empty()) vendor = unknown_vendor;
  return {std::move(vendor), text_of(member_of(record, "vendor_domain")), text_of(member_of(record, "reinstall_url"))};
}

// The snake-case member wins over the camel-case one and only an array counts; nullopt (no list at
// all) differs from an empty list, so a merge can keep earlier sources.
std::optional<std::vector<std::string>> sources_of(const nlohmann::json& record) {
  for (const auto* name : {"vendor_sources", "vendorSources"}) {
    const auto* sources = member_of(record, name);
    if (sources != nullptr && sources->is_array()) return text_list(sources);
  }
  return std::nullopt;
}

// The snake-case confidence, else the camel-case one, else 0.
double confidence_of(const nlohmann::json& record) {
  return number_of(member_of(record, "vendor_confidence"))
      .value_or(number_of(member_of(record, "vendorConfidence")).value_or(0));
}

void add_once(std::vector<std::string>& list, std::string value) {
  // Empty values and repeats are dropped, and the first-seen order is kept.
  if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

}  // namespace

std::vector<LibraryPlugin> build_library(const nlohmann::json& records, const LibraryBuilding& building) {
  std::vector<LibraryPlugin> library;
  // by_key holds indexes, not pointers, because emplace_back may move the plug-ins; plugin is used
  // only within one iteration.
  std::map<std::string, std::size_t, std::less<>> by_key;
  const auto store_search = std::string(plugin_store_domain) + "/search";
  static const nlohmann::json nothing = nlohmann::json::object();
  static const nlohmann::json no_records = nlohmann::json::array();
  // A non-array input yields no plug-ins; a non-object element is read as an empty object and
  // still yields a plug-in, named by the fallbacks below.
  for (const auto& item : records.is_array() ? records : no_records) {
    const auto& record = item.is_object() ? item : nothing;
    const auto path = text_of(member_of(record, "path"));
    const auto file_name = file_name_from_path(path);
    auto record_name = text_of(member_of(record, "name"));
    const auto name = strip_vendor_prefix(!record_name.empty() ? record_name
                                          : !file_name.empty() ? file_name
                                                               : unknown_plugin_name);
    // The key comes from the record's own name, before prefix stripping and fallbacks, with the
    // path as its second source.
    const auto key = group_key(record_name, path);
    auto brand = apply_brand_rule(record, building.search_page);
    const auto vendor = is_placeholder_vendor(brand.vendor) ? std::string(unknown_vendor) : brand.vendor;
    const auto confidence = confidence_of(record);
    auto raw_vendor = text_of(member_of(record, "raw_vendor"));
    if (raw_vendor.empty()) raw_vendor = text_of(member_of(record, "rawVendor"));

    const auto found = by_key.find(key);
    LibraryPlugin* plugin = nullptr;
    // The first record of a key sets every field; when the brand rule gave no reinstall link, it
    // becomes a search for the vendor and name.
    if (found == by_key.end()) {
      by_key.emplace(key, library.size());
      plugin = &library.emplace_back();
      plugin->name = name;
      plugin->vendor = vendor;
      plugin->vendor_domain = brand.vendor_domain;
      plugin->reinstall_url =
          brand.reinstall_url.empty() ? web_search_url(building.search_page, vendor, name) : brand.reinstall_url;
      plugin->vendor_confidence = confidence;
      plugin->vendor_sources = sources_of(record).value_or(std::vector<std::string>{});
      plugin->raw_vendor = raw_vendor;
      plugin->machine_name = building.machine.name;
      plugin->platform = building.machine.platform;
      plugin->last_scanned_at = building.now;
    } else {
      // Later records only fill gaps: pick_name chooses between the names, an empty domain or
      // placeholder vendor takes the record's, and a strictly higher confidence takes the record's
      // sources (when present) and raw vendor (when not empty), so ties keep the first record's.
      plugin = &library[found->second];
      plugin->name = pick_name(plugin->name, name);
      if (plugin->vendor_domain.empty() && !brand.vendor_domain.empty()) plugin->vendor_domain = brand.vendor_domain;
      if (is_placeholder_vendor(plugin->vendor) && !is_placeholder_vendor(vendor)) plugin->vendor = vendor;
      if (confidence > plugin->vendor_confidence) {
        plugin->vendor_confidence = confidence;
        if (auto sources = sources_of(record)) plugin->vendor_sources = std::move(*sources);
        if (!raw_vendor.empty()) plugin->raw_vendor = raw_vendor;
      }
      // A link that still points at the plug-in store's search is rebuilt once a real vendor is
      // known; this happens only here, on a later record of the key.
      if (plugin->reinstall_url.find(store_search) != std::string::npos && !is_placeholder_vendor(plugin->vendor)) {
        plugin->reinstall_url = web_search_url(building.search_page, plugin->vendor, plugin->name);
      }
    }
    // A version of exactly Unknown is not listed.
    if (auto version = text_of(member_of(record, "version")); version != "Unknown") {
      add_once(plugin->versions, std::move(version));
    }
    add_once(plugin->formats, text_of(member_of(record, "format")));
    add_once(plugin->paths, path);
    add_once(plugin->packages, text_of(member_of(record, "package")));
  }

  // What the window's normaliser makes of each plug-in, then a stable sort by name.
  for (auto& plugin : library) {
    if (plugin.name.empty()) plugin.name = unknown_plugin_name;
    plugin.original_vendor = plugin.vendor;
    plugin.machine_name = normalize_machine_name(plugin.machine_name);
    plugin.platform = normalize_platform(plugin.platform);
  }
  // Stable, so plug-ins whose names the collator ranks equal keep the order in which their keys
  // were first seen.
  std::stable_sort(library.begin(), library.end(), [&building](const LibraryPlugin& left, const LibraryPlugin& right) {
    return building.collator.compare(left.name, right.name) < 0;
  });
  return library;
}

}  // namespace rackward
