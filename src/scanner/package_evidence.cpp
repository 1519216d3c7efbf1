// Package evidence.
#include "scanner/package_evidence.hpp"

#include <algorithm>

#include "scanner/maker_domain.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

std::optional<std::string> homepage_domain(const InstalledPackage& package) {
  if (package.homepage.empty()) return std::nullopt;
  return maker_domain_from_url(package.homepage);
}

}  // namespace

void add_package_evidence(std::vector<VendorEvidence>& evidence, const InstalledPackage& package) {
  std::vector<VendorEvidence> added;
  if (auto maker = clean_nonempty(package.upstream_maker); maker && !is_bad_vendor_value(*maker)) {
    added.push_back({std::move(*maker), "package_upstream_maker", package_maker_confidence});
  }
  if (auto domain = homepage_domain(package); domain && !is_bad_vendor_value(*domain)) {
    added.push_back({std::move(*domain), "package_homepage", package_homepage_confidence});
  }
  const auto place = std::find_if(evidence.begin(), evidence.end(), [](const VendorEvidence& candidate) {
    return candidate.confidence < package_maker_confidence;
  });
  evidence.insert(place, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

BundleMetadata with_package_fallbacks(BundleMetadata metadata, const InstalledPackage& package) {
  if (!metadata.vendor) metadata.vendor = clean_nonempty(package.upstream_maker);
  if (!metadata.domain) metadata.domain = homepage_domain(package);
  if (!metadata.version) metadata.version = clean_nonempty(package.upstream_version);
  return metadata;
}

}  // namespace rackward
