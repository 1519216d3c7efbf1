// Vendor matching: turns the vendor evidence of one plug-in into its vendor fields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vendors/vendor_catalogue.hpp"
// Outside a scan, lookups are given the file cache itself.
#include "vendors/vendor_catalogue_cache.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

struct VendorEvidence {
  std::string value;
  std::string source;
  std::uint8_t confidence = 0;
};

struct VendorMatch {
  VendorInfo vendor;
  std::string source;
  std::string value;
  std::uint8_t confidence = 0;
};

struct VendorFields {
  std::string vendor;
  std::string vendor_domain;
  std::string reinstall_url;
  std::uint8_t vendor_confidence = 0;
  std::vector<std::string> vendor_sources;
};

// A row of a loaded catalogue, valid for as long as the catalogue is held.
struct CatalogueRow {
  std::shared_ptr<const VendorCatalogueIndex> catalogue;
  const VendorInfo* row = nullptr;
};

// The catalogue row that one evidence value names, or none, as lookup_vendor picks it but without
// copying the row.
std::optional<CatalogueRow> lookup_vendor_row(VendorCatalogueSource& catalogue, std::string_view value);
// The catalogue row that one evidence value names, or none. The row whose display name equals the
// value wins, then the earliest row with any candidate equal to it, then the longest candidate that
// contains it or that it contains (earliest row on ties). Texts are compared in their matching form.
std::optional<VendorMatch> lookup_vendor(VendorCatalogueSource& catalogue, std::string_view value,
                                         std::uint8_t confidence, std::string_view source);
// The vendor fields of one plug-in from its evidence (in gathering order): the first match, replaced
// only by a match of strictly greater confidence; without one, the metadata vendor, the first word
// of the cleaned name or "Unknown vendor".
VendorFields resolve_vendor(VendorCatalogueSource& catalogue, std::string_view search_page,
                            const std::vector<VendorEvidence>& evidence, std::string_view plugin_name,
                            const std::optional<std::string>& metadata_vendor,
                            const std::optional<std::string>& metadata_domain);

}  // namespace rackward
