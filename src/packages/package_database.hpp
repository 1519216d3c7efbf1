// PackageDatabase: what the system's package manager knows about the plug-ins it installed. A scan
// asks it once for the owners of the paths that can be plug-ins, then asks for the owner of each
// plug-in it records. Each package manager has its own form (dpkg's is DpkgDatabase); a computer
// without one gives no owners.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

struct InstalledPackage {
  std::string name;              // as the package manager installs it again: "x42-plugins"
  std::string upstream_version;  // the maker's version, without what the distribution adds; may be empty
  std::string upstream_maker;    // who made the software, as the package's copyright names them; may be empty
  std::string homepage;          // the address of the software's home page; may be empty
};

class PackageOwners {
 public:
  PackageOwners() = default;
  PackageOwners(const PackageOwners&) = delete;
  PackageOwners& operator=(const PackageOwners&) = delete;
  virtual ~PackageOwners() = default;

  // The installed package that owns this path, as written or once its symbolic links are resolved;
  // none when no package does. Safe to call from several threads at once.
  [[nodiscard]] virtual std::optional<InstalledPackage> owner_of(const std::string& path) const = 0;
};

class PackageDatabase {
 public:
  PackageDatabase() = default;
  PackageDatabase(const PackageDatabase&) = delete;
  PackageDatabase& operator=(const PackageDatabase&) = delete;
  virtual ~PackageDatabase() = default;

  // Reads the database once and answers the owners of the installed paths whose text ends with
  // one of the endings (".lv2", "/manifest.ttl"); other paths are not kept, which keeps the
  // reading of thousands of packages short. Never fails: a database that is missing or cannot be
  // read owns nothing.
  virtual std::shared_ptr<const PackageOwners> read_owners(const std::vector<std::string>& endings) = 0;
};

// A computer whose package manager is not known here: nothing is owned.
class NoPackageDatabase final : public PackageDatabase {
 public:
  std::shared_ptr<const PackageOwners> read_owners(const std::vector<std::string>& endings) override;
};

}  // namespace rackward
