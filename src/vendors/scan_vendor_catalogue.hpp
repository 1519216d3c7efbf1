// ScanVendorCatalogue: the catalogue of one scan. The search over catalogue files runs at the
// scan's first lookup, and the catalogue it finds, parsed and indexed, serves every later lookup of
// that scan. Commands run one at a time, so no refresh of this process can rewrite the cache in the
// middle of a scan; should another process rewrite it, the scan keeps the catalogue it began with
// and the next scan uses the new one.
#pragma once

#include <memory>
#include <mutex>

#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

class ScanVendorCatalogue final : public VendorCatalogueSource {
 public:
  explicit ScanVendorCatalogue(VendorCatalogueSource& files) : files_(files) {}

  // Safe to call from the scan's reading threads at once: the first caller searches, the others
  // wait for its catalogue. A search that fails by an exception leaves the next caller to try.
  std::shared_ptr<const VendorCatalogueIndex> load() override {
    // Searched only when a lookup needs it: a scan that finds no plug-in reads no catalogue.
    std::call_once(loaded_, [this] { catalogue_ = files_.load(); });
    return catalogue_;
  }

 private:
  VendorCatalogueSource& files_;
  std::once_flag loaded_;
  std::shared_ptr<const VendorCatalogueIndex> catalogue_;
};

}  // namespace rackward
