// A scan's package owners.
#include "scanner/scan_packages.hpp"

#include <algorithm>

#include "scanner/lv2_bundle.hpp"

namespace rackward {
namespace {

constexpr std::string_view lv2_manifest = "/manifest.ttl";

}  // namespace

ScanPackages::ScanPackages(PackageDatabase& database, const std::vector<PluginFormat>& formats) : database_(database) {
  for (const auto& format : formats) {
    std::string ending(format.extension);
    if (std::find(endings_.begin(), endings_.end(), ending) == endings_.end()) endings_.push_back(std::move(ending));
    if (is_lv2_format(format) && std::find(endings_.begin(), endings_.end(), lv2_manifest) == endings_.end()) {
      endings_.emplace_back(lv2_manifest);
    }
  }
}

const PackageOwners& ScanPackages::owners() {
  std::call_once(read_, [this] { owners_ = database_.read_owners(endings_); });
  return *owners_;
}

std::optional<InstalledPackage> ScanPackages::package_of(const std::string& path, const PluginFormat& format) {
  const auto& owners = this->owners();
  if (is_lv2_format(format)) {
    std::string manifest = path;
    while (manifest.size() > 1 && manifest.ends_with('/')) manifest.pop_back();
    manifest += lv2_manifest;
    if (auto package = owners.owner_of(manifest)) return package;
  }
  return owners.owner_of(path);
}

}  // namespace rackward
