// The schemes the page may hand to the default application.
#include "main/link_policy.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "common/unicode_text.hpp"

namespace rackward {

bool link_may_be_opened(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto scheme = to_ascii_lower(url.substr(0, colon));
  static constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "tel"};
  if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) return false;
  // A web link needs a host; "https:" alone or "http:foo" opens nothing useful.
  if (scheme == "http" || scheme == "https") {
    const auto rest = url.substr(colon + 1);
    return rest.size() > 2 && rest.substr(0, 2) == "//";
  }
  return url.size() > colon + 1;
}

}  // namespace rackward
