// ScanPackages: the package database as one scan sees it. The database is read at the scan's first
// plug-in, once, whichever reading thread gets there first; a scan that finds no plug-in reads none.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "packages/package_database.hpp"
#include "platform/plugin_folders.hpp"

namespace rackward {

class ScanPackages {
 public:
  // Only paths that end as a plug-in of one of the formats can be a plug-in's, so only those are
  // kept from the database (with the manifests of LV2 bundles).
  ScanPackages(PackageDatabase& database, const std::vector<PluginFormat>& formats);

  // The installed package that owns the plug-in at this path, none when no package does. An LV2
  // bundle belongs to the package that owns its manifest: a folder may be listed by several
  // packages, a file only by one.
  std::optional<InstalledPackage> package_of(const std::string& path, const PluginFormat& format);

 private:
  const PackageOwners& owners();

  PackageDatabase& database_;
  std::vector<std::string> endings_;
  std::once_flag read_;
  std::shared_ptr<const PackageOwners> owners_;
};

}  // namespace rackward
