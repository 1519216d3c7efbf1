// What a plug-in bundle says about itself: its Info.plist, the catalogue row its bundle
// identifier names, and its module-information files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scanner/bundle_listings.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

// Every text is trimmed and non-empty, except values taken from a catalogue row, which are
// taken as the row holds them (an empty domain included).
struct BundleMetadata {
  std::optional<std::string> name;
  std::optional<std::string> vendor;
  std::optional<std::string> version;
  std::optional<std::string> bundle_identifier;
  std::optional<std::string> domain;
};

// Fills the values still absent from one module-information document: the top-level keys first,
// then the vendor and address under "Factory Info", where the VST3 SDK writes them. Commas that end
// an array or an object are accepted, as the SDK writes them; text that is otherwise not a JSON
// object, or nests too deeply, contributes nothing.
void read_module_information(std::string_view text, BundleMetadata& metadata);

// Missing, unreadable or malformed files contribute nothing; this never fails.
// A file that the bundle's listings show to be missing is not opened.
BundleMetadata read_bundle_metadata(std::string_view plugin_path, VendorCatalogueSource& catalogue,
                                    const BundleListings* bundle = nullptr);

}  // namespace rackward
