// VendorCatalogueSource: where vendor lookups get the prepared catalogue from. The file cache
// searches the catalogue files at every load; a scan holds on to the catalogue it started with.
#pragma once

#include <memory>

#include "vendors/vendor_catalogue_index.hpp"

namespace rackward {

class VendorCatalogueSource {
 public:
  VendorCatalogueSource() = default;
  VendorCatalogueSource(const VendorCatalogueSource&) = delete;
  VendorCatalogueSource& operator=(const VendorCatalogueSource&) = delete;
  virtual ~VendorCatalogueSource() = default;

  // The catalogue for the next lookup; never null (an empty catalogue at worst).
  virtual std::shared_ptr<const VendorCatalogueIndex> load() = 0;
};

}  // namespace rackward
