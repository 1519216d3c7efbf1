// DpkgDatabase: the package database of Debian and the distributions built on it, read from dpkg's
// own files: the status file, the file list of each package (info/PACKAGE.list, or
// info/PACKAGE:ARCH.list for a package installed for several architectures) and each package's
// copyright file. No dpkg command is run.
#pragma once

#include <filesystem>

#include "packages/package_database.hpp"

namespace rackward {

struct DpkgLocations {
  std::filesystem::path administration_folder;  // /var/lib/dpkg
  std::filesystem::path documentation_folder;   // /usr/share/doc, which holds PACKAGE/copyright
};

class DpkgDatabase final : public PackageDatabase {
 public:
  explicit DpkgDatabase(DpkgLocations locations) : locations_(std::move(locations)) {}

  // The status file and every installed package's file list are read here, once; a package's
  // copyright file only when a plug-in of that package is asked for. A missing status file (no
  // dpkg on this computer) owns nothing.
  std::shared_ptr<const PackageOwners> read_owners(const std::vector<std::string>& endings) override;

 private:
  DpkgLocations locations_;
};

}  // namespace rackward
