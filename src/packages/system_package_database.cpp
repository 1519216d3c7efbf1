// The system's package database.
#include "packages/system_package_database.hpp"

#include "packages/dpkg_database.hpp"

namespace rackward {

std::unique_ptr<PackageDatabase> system_package_database() {
  return std::make_unique<DpkgDatabase>(DpkgLocations{"/var/lib/dpkg", "/usr/share/doc"});
}

}  // namespace rackward
