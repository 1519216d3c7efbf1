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

std::optional<CatalogueRow> lookup_vendor_row(VendorCatalogueSource& catalogue, std::string_view value) {
  // A value that cannot match is turned away before the catalogue is loaded.
  if (is_bad_vendor_value(value)) return std::nullopt;
  const auto form = normalize_for_match(value);
  if (form.empty()) return std::nullopt;
  auto index = catalogue.load();
  const auto row = index->best_row(form);
  if (!row) return std::nullopt;
  const auto* matched = &index->rows()[*row];
  return CatalogueRow{std::move(index), matched};
}

std::optional<VendorMatch> lookup_vendor(VendorCatalogueSource& catalogue, std::string_view value,
                                         std::uint8_t confidence, std::string_view source) {
  const auto found = lookup_vendor_row(catalogue, value);
  if (!found) return std::nullopt;
  return VendorMatch{*found->row, std::string(source), std::string(value), confidence};
}

VendorFields resolve_vendor(VendorCatalogueSource& catalogue, std::string_view search_page,
                            const std::vector<VendorEvidence>& evidence, std::string_view plugin_name,
                            const std::optional<std::string>& metadata_vendor,
                            const std::optional<std::string>& metadata_domain) {
  // The selected match refers to its row and evidence instead of copying them.
  struct Selected {
    CatalogueRow found;
    const VendorEvidence* evidence = nullptr;
  };
  std::optional<Selected> selected;
  for (const auto& candidate : evidence) {
    // A later match replaces the selected one only with a strictly greater confidence, so a
    // candidate that cannot reach it is not looked up at all.
    if (selected && candidate.confidence <= selected->evidence->confidence) continue;
    auto found = lookup_vendor_row(catalogue, candidate.value);
    if (!found && candidate.value.find('.') != std::string::npos) {
      if (const auto domain = domain_from_url(candidate.value)) found = lookup_vendor_row(catalogue, *domain);
    }
    if (found) selected = Selected{std::move(*found), &candidate};
  }

  VendorFields fields;
  const VendorInfo* row = selected ? selected->found.row : nullptr;
  fields.vendor = row != nullptr ? row->display_name : fallback_vendor(plugin_name, metadata_vendor);
  fields.vendor_domain = row != nullptr ? row->domain : metadata_domain.value_or("");
  const auto download_url = row != nullptr ? trim_whitespace(row->download_url) : std::string_view{};
  if (!download_url.empty()) {
    fields.reinstall_url = std::string(download_url);
  } else if (!trim_whitespace(fields.vendor_domain).empty()) {
    fields.reinstall_url = "https://" + fields.vendor_domain;
  } else {
    fields.reinstall_url = google_plugin_search_url(search_page, fields.vendor, plugin_name);
  }
  if (selected) {
    fields.vendor_confidence = selected->evidence->confidence;
  } else {
    fields.vendor_confidence = fields.vendor == unknown_vendor ? 0 : 35;
  }
  fields.vendor_sources.reserve(evidence.size() + 1);
  if (selected) {
    fields.vendor_sources.push_back("selected " + row->display_name + " from " + selected->evidence->source +
                                    " at confidence " + std::to_string(selected->evidence->confidence));
  }
  for (const auto& candidate : evidence) fields.vendor_sources.push_back(candidate.source + ": " + candidate.value);
  return fields;
}

}  // namespace rackward
