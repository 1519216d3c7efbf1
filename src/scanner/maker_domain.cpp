// Maker domains.
#include "scanner/maker_domain.hpp"

#include <algorithm>
#include <array>

#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

constexpr std::array<std::string_view, 10> hosting_sites{
    "github.com",    "gitlab.com",    "sourceforge.net",  "sf.net",           "codeberg.org",
    "bitbucket.org", "launchpad.net", "salsa.debian.org", "savannah.gnu.org", "savannah.nongnu.org"};

}  // namespace

std::optional<std::string> maker_domain_from_url(std::string_view address) {
  auto domain = domain_from_url(address);
  if (domain && std::find(hosting_sites.begin(), hosting_sites.end(), *domain) != hosting_sites.end())
    return std::nullopt;
  return domain;
}

}  // namespace rackward
