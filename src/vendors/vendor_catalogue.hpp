// The vendor alias catalogue: its rows, the manifest that describes a published catalogue, the
// cache paths, the search order over catalogue files, and the validation of a downloaded one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

struct VendorInfo {
  std::string display_name;
  std::string domain;
  std::string download_url;
  std::vector<std::string> aliases;
};

struct VendorAliasManifest {
  std::uint64_t version = 0;
  std::optional<std::string> updated_at;
  std::optional<std::string> url;
};

// The largest catalogue document downloaded or read: the compiled-in catalogue is about 60 KB, so
// this leaves room for years of growth while a site that sends without end cannot fill the memory.
inline constexpr std::size_t vendor_catalogue_size_limit = 16U << 20U;

// The catalogue carried inside the executable.
std::string_view compiled_in_vendor_catalogue();

// vendor_aliases.json in the application's data folder; none when the platform has no such folder.
std::optional<std::filesystem::path> vendor_alias_cache_path();
// The manifest cache beside the catalogue cache; none when there is no cache path.
std::optional<std::filesystem::path> vendor_alias_manifest_cache_path();

// The parsed list of all rows, or "Vendor alias JSON is invalid: ...", "Vendor alias JSON is
// empty." or "Vendor alias JSON did not contain any usable vendor entries."
Outcome<std::vector<VendorInfo>> validate_vendor_alias_json(std::string_view text);
bool cached_vendor_aliases_are_valid();

// A manifest document, or the JSON reader's description of why it is not one.
Outcome<VendorAliasManifest> parse_vendor_alias_manifest(std::string_view text);
bool vendor_manifest_matches(const VendorAliasManifest& cached, const VendorAliasManifest& published);

}  // namespace rackward
