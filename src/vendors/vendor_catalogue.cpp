// The cache paths, the validation of a catalogue text and the comparison of two manifests.
#include "vendors/vendor_catalogue.hpp"

#include <algorithm>

#include "common/file_reading.hpp"
#include "platform/application_folders.hpp"
#include "vendors/vendor_catalogue_document.hpp"

namespace rackward {

std::optional<std::filesystem::path> vendor_alias_cache_path() {
  const auto folder = application_data_folder();
  if (!folder) return std::nullopt;
  return *folder / "vendor_aliases.json";
}

std::optional<std::filesystem::path> vendor_alias_manifest_cache_path() {
  const auto cache_path = vendor_alias_cache_path();
  if (!cache_path) return std::nullopt;
  return cache_path->parent_path() / "vendor_aliases_manifest.json";
}

Outcome<std::vector<VendorInfo>> validate_vendor_alias_json(std::string_view text) {
  using Rows = std::vector<VendorInfo>;
  auto rows = parse_vendor_catalogue(text);
  if (!rows.ok()) return Outcome<Rows>::failure("Vendor alias JSON is invalid: " + rows.error());
  if (rows.value().empty()) return Outcome<Rows>::failure("Vendor alias JSON is empty.");
  if (std::none_of(rows.value().begin(), rows.value().end(), is_usable_vendor_row)) {
    return Outcome<Rows>::failure("Vendor alias JSON did not contain any usable vendor entries.");
  }
  return rows;
}

bool cached_vendor_aliases_are_valid() {
  const auto cache_path = vendor_alias_cache_path();
  if (!cache_path) return false;
  const auto text = read_whole_file(*cache_path, vendor_catalogue_size_limit);
  return text && validate_vendor_alias_json(*text).ok();
}

bool vendor_manifest_matches(const VendorAliasManifest& cached, const VendorAliasManifest& published) {
  if (cached.version != published.version) return false;
  if (!published.updated_at) return true;
  return cached.updated_at && *cached.updated_at == *published.updated_at;
}

}  // namespace rackward
