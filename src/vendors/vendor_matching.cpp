// Looking one evidence value up in the catalogue, and picking the vendor fields of a plug-in from
// all of its evidence.
#include "vendors/vendor_matching.hpp"

#include "common/unicode_text.hpp"
#include "plugin_names/plugin_name_cleaning.hpp"
#include "plugin_names/plugin_search_link.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

constexpr std::string_view unknown_vendor = "Unknown vendor";

std::string fallback_vendor(std::string_view plugin_name, const std::optional<std::string>& metadata_vendor) {
  if (metadata_vendor && !is_bad_vendor_value(*metadata_vendor)) return *metadata_vendor;
  const auto cleaned = clean_plugin_name(plugin_name);
  if (cleaned.find(' ') != std::string::npos) {
    const auto words = split_at_whitespace(cleaned);
    if (!words.empty()) return std::string(words.front());
  }
  return std::string(unknown_vendor);
}

}  // namespace

std::optional<VendorMatch> lookup_vendor(VendorCatalogueCache& catalogue, std::string_view value,
                                         std::uint8_t confidence, std::string_view source) {
  if (is_bad_vendor_value(value)) return std::nullopt;
  const auto form = normalize_for_match(value);
  if (form.empty()) return std::nullopt;
  const auto index = catalogue.load();
  const auto row = index->best_row(form);
  if (!row) return std::nullopt;
  return VendorMatch{index->rows()[*row], std::string(source), std::string(value), confidence};
}

VendorFields resolve_vendor(VendorCatalogueCache& catalogue, std::string_view search_page,
                            const std::vector<VendorEvidence>& evidence, std::string_view plugin_name,
                            const std::optional<std::string>& metadata_vendor,
                            const std::optional<std::string>& metadata_domain) {
  std::optional<VendorMatch> selected;
  for (const auto& candidate : evidence) {
    // A later match replaces the selected one only with a strictly greater confidence, so a
    // candidate that cannot reach it is not looked up at all.
    if (selected && candidate.confidence <= selected->confidence) continue;
    auto match = lookup_vendor(catalogue, candidate.value, candidate.confidence, candidate.source);
    if (!match && candidate.value.find('.') != std::string::npos) {
      if (const auto domain = domain_from_url(candidate.value)) {
        match = lookup_vendor(catalogue, *domain, candidate.confidence, candidate.source);
      }
    }
    if (match) selected = std::move(match);
  }

  VendorFields fields;
  fields.vendor = selected ? selected->vendor.display_name : fallback_vendor(plugin_name, metadata_vendor);
  fields.vendor_domain = selected ? selected->vendor.domain : metadata_domain.value_or("");
  const auto download_url = selected ? trim_whitespace(selected->vendor.download_url) : std::string_view{};
  if (!download_url.empty()) {
    fields.reinstall_url = std::string(download_url);
  } else if (!trim_whitespace(fields.vendor_domain).empty()) {
    fields.reinstall_url = "https://" + fields.vendor_domain;
  } else {
    fields.reinstall_url = google_plugin_search_url(search_page, fields.vendor, plugin_name);
  }
  if (selected) {
    fields.vendor_confidence = selected->confidence;
  } else {
    fields.vendor_confidence = fields.vendor == unknown_vendor ? 0 : 35;
  }
  if (selected) {
    fields.vendor_sources.push_back("selected " + selected->vendor.display_name + " from " + selected->source +
                                    " at confidence " + std::to_string(selected->confidence));
  }
  for (const auto& candidate : evidence) fields.vendor_sources.push_back(candidate.source + ": " + candidate.value);
  return fields;
}

}  // namespace rackward
