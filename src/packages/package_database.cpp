// The database of a computer without a known package manager.
#include "packages/package_database.hpp"

namespace rackward {
namespace {

class NoOwners final : public PackageOwners {
 public:
  [[nodiscard]] std::optional<InstalledPackage> owner_of(const std::string&) const override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<const PackageOwners> NoPackageDatabase::read_owners(const std::vector<std::string>&) {
  return std::make_shared<NoOwners>();
}

}  // namespace rackward
