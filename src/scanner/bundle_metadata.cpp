// Bundle metadata. For each value the sources are tried in a fixed order and the first that
// gives a value wins.
#include "scanner/bundle_metadata.hpp"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/file_reading.hpp"
#include "common/json_depth.hpp"
#include "scanner/info_plist.hpp"
#include "scanner/json_trailing_commas.hpp"
#include "scanner/top_level_strings.hpp"
#include "vendors/vendor_matching.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

// The first source that gives a non-blank text, trimmed.
std::optional<std::string> first_nonempty(std::initializer_list<const std::optional<std::string>*> sources) {
  for (const auto* source : sources) {
    if (!source->has_value()) continue;
    if (auto cleaned = clean_nonempty(**source)) return cleaned;
  }
  return std::nullopt;
}

// A file below the bundle, joined as a path would join it: no second separator after one that
// ends the bundle's path.
std::string file_in_bundle(std::string_view plugin_path, std::string_view relative) {
  std::string file(plugin_path);
  if (!file.empty() && file.back() != '/') file += '/';
  file += relative;
  return file;
}

void take_info_plist(std::string_view plugin_path, BundleMetadata& metadata) {
  const auto bytes = read_whole_file(file_in_bundle(plugin_path, "Contents/Info.plist").c_str());
  if (!bytes) return;
  const auto values = parse_info_plist(*bytes);
  if (!values) return;
  metadata.name = first_nonempty({&values->audio_component_name, &values->display_name, &values->bundle_name});
  metadata.vendor = first_nonempty({&values->audio_component_manufacturer});
  metadata.version = first_nonempty({&values->short_version, &values->bundle_version});
  metadata.bundle_identifier = first_nonempty({&values->identifier});
}

// The same lookup serves both the vendor and the domain: the catalogue cannot change between two
// identical lookups made one after the other.
void take_catalogue_row(VendorCatalogueSource& catalogue, BundleMetadata& metadata) {
  if (!metadata.bundle_identifier) return;
  const auto found = lookup_vendor_row(catalogue, *metadata.bundle_identifier);
  if (!found) return;
  if (!metadata.vendor) metadata.vendor = found->row->display_name;
  metadata.domain = found->row->domain;
}

// The first of the members that is a non-blank string, trimmed.
std::optional<std::string> first_nonblank_string(std::span<const std::optional<std::string>> members) {
  for (const auto& member : members) {
    if (!member) continue;
    if (auto cleaned = clean_nonempty(*member)) return cleaned;
  }
  return std::nullopt;
}

void take_module_information(const std::string& file, BundleMetadata& metadata) {
  if (const auto text = read_whole_file(file.c_str())) read_module_information(*text, metadata);
}

}  // namespace

void read_module_information(std::string_view text, BundleMetadata& metadata) {
  if (json_nests_deeper_than(text)) return;
  // Address keys, then vendor keys, then version keys, each group in the order they are tried;
  // then the maker's address and name as the VST3 SDK writes them, under "Factory Info".
  constexpr std::string_view factory = "Factory Info";
  constexpr std::array<MemberPath, 12> paths{{{"URL"},
                                              {"url"},
                                              {"Website"},
                                              {"website"},
                                              {"Vendor"},
                                              {"vendor"},
                                              {"Company"},
                                              {"company"},
                                              {"Version"},
                                              {"version"},
                                              {"URL", factory},
                                              {"Vendor", factory}}};
  auto members = string_members(text, paths);
  // The VST3 SDK ends its lists with a comma: such a text is read again without those commas. Text
  // that a strict reading accepts is never copied.
  if (!members) {
    if (const auto relaxed = without_trailing_commas(text)) members = string_members(*relaxed, paths);
  }
  if (!members) return;
  const std::span<const std::optional<std::string>> values(*members);
  if (!metadata.domain) {
    // Only the first address present is tried; when it names no domain the others are not consulted.
    auto address = first_nonblank_string(values.subspan(0, 4));
    if (!address) address = first_nonblank_string(values.subspan(10, 1));
    if (address) metadata.domain = domain_from_url(*address);
  }
  if (!metadata.vendor) {
    metadata.vendor = first_nonblank_string(values.subspan(4, 4));
    if (!metadata.vendor) metadata.vendor = first_nonblank_string(values.subspan(11, 1));
  }
  if (!metadata.version) metadata.version = first_nonblank_string(values.subspan(8, 2));
}

BundleMetadata read_bundle_metadata(std::string_view plugin_path, VendorCatalogueSource& catalogue,
                                    const BundleListings* bundle) {
  const auto may_exist = [bundle](std::string_view relative_path) {
    return bundle == nullptr || !bundle->lacks(relative_path);
  };
  BundleMetadata metadata;
  if (may_exist("Contents/Info.plist")) take_info_plist(plugin_path, metadata);
  take_catalogue_row(catalogue, metadata);
  for (const std::string_view file : {"Contents/moduleinfo.json", "Contents/Resources/moduleinfo.json"}) {
    if (may_exist(file)) take_module_information(file_in_bundle(plugin_path, file), metadata);
  }
  return metadata;
}

}  // namespace rackward
