// What a plug-in's package adds to what its bundle says. The package's upstream maker (from its
// copyright file) and its home page's domain are vendor evidence below everything the bundle says
// of itself: the distribution wrote them, not the maker, and one package may carry plug-ins of
// several makers. They still rank above the install path, which on Linux names only shared system
// folders. When the bundle names no vendor, domain or version, the package's serve instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packages/package_database.hpp"
#include "scanner/bundle_metadata.hpp"
#include "vendors/vendor_matching.hpp"

namespace rackward {

inline constexpr std::uint8_t package_maker_confidence = 85;
inline constexpr std::uint8_t package_homepage_confidence = 80;

// Adds "package_upstream_maker" and "package_homepage" candidates (when usable) before the first
// candidate that is trusted less, so that the list stays in the order of its confidences.
void add_package_evidence(std::vector<VendorEvidence>& evidence, const InstalledPackage& package);

// The metadata that the vendor resolution and the record's version fall back on: the bundle's own
// values, with the package's maker, home-page domain and upstream version where the bundle has none.
BundleMetadata with_package_fallbacks(BundleMetadata metadata, const InstalledPackage& package);

}  // namespace rackward
