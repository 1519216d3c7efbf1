// The package database of the computer the program runs on.
#pragma once

#include <memory>

#include "packages/package_database.hpp"

namespace rackward {

// dpkg's database in its standard places. On a computer without dpkg (another distribution family,
// macOS) its status file is missing and the database owns nothing; the database of another
// package manager would be chosen here.
std::unique_ptr<PackageDatabase> system_package_database();

}  // namespace rackward
