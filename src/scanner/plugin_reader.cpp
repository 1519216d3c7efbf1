// The plug-in record of one bundle: metadata, cleaned name, evidence, vendor resolution.
#include "scanner/plugin_reader.hpp"

#include "common/unicode_text.hpp"
#include "plugin_names/plugin_name_cleaning.hpp"
#include "scanner/bundle_metadata.hpp"
#include "scanner/lv2_bundle.hpp"
#include "scanner/package_evidence.hpp"
#include "scanner/plugin_file.hpp"
#include "scanner/shared_object_name.hpp"
#include "scanner/vendor_evidence.hpp"
#include "vendors/vendor_matching.hpp"

namespace rackward {

namespace {

// A shared object is named after its plug-in plus ".so", an LV2 bundle plus ".lv2": endings that
// name cleaning does not know because they are no plug-in extension anywhere else. A shared object
// often has its format or "lib" run on too.
std::string_view name_from_file(std::string_view file_name, const PluginFormat& format) {
  if (format.extension == ".so") return plugin_name_of_shared_object(file_name);
  if (format.extension == ".lv2" && file_name.ends_with(".lv2"))
    file_name.remove_suffix(std::string_view(".lv2").size());
  return file_name;
}

// The last component, empty when the path ends with a separator (as a path's file name is).
std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<Plugin> read_plugin(const std::string& path, const PluginFormat& format, VendorCatalogueSource& catalogue,
                                  std::string_view search_page, std::string_view home_folder,
                                  const BundleListings* bundle, ScanPackages* packages) {
  const auto file_name = file_name_of(path);
  if (file_name.empty() || file_name == "." || file_name == ".." || !is_utf8_text(file_name)) return std::nullopt;

  const auto read = is_lv2_format(format) ? read_lv2_bundle(path) : read_bundle_metadata(path, catalogue, bundle);
  if (!read) return std::nullopt;
  const auto& metadata = *read;
  const auto package = packages != nullptr ? packages->package_of(path, format) : std::nullopt;
  auto name = clean_plugin_name(metadata.name ? *metadata.name : name_from_file(file_name, format));
  auto path_text = text_from_bytes(path);
  auto evidence = gather_vendor_evidence(metadata, name, path_text, file_name, home_folder);
  if (package) add_package_evidence(evidence, *package);
  auto resolved = package ? with_package_fallbacks(metadata, *package) : metadata;
  auto vendor_fields = resolve_vendor(catalogue, search_page, evidence, name, resolved.vendor, resolved.domain);

  return Plugin{
      .name = std::move(name),
      .vendor = std::move(vendor_fields.vendor),
      .vendor_domain = std::move(vendor_fields.vendor_domain),
      .reinstall_url = std::move(vendor_fields.reinstall_url),
      .vendor_confidence = vendor_fields.vendor_confidence,
      .vendor_sources = std::move(vendor_fields.vendor_sources),
      .raw_vendor = metadata.vendor.value_or(""),
      .format = std::string(format.name),
      .version = resolved.version.value_or("Unknown"),
      .path = std::move(path_text),
      .package = package ? package->name : "",
  };
}

void add_plugin_from_path(const std::string& path, const PluginFormat& format, PluginReading& reading,
                          const BundleListings* bundle) {
  if (!examine_plugin_file(path, format, bundle).is_plugin) return;
  if (auto record = read_plugin(path, format, reading.catalogue, reading.search_page, reading.home_folder, bundle)) {
    reading.results.push_back(std::move(*record));
  }
}

}  // namespace rackward
