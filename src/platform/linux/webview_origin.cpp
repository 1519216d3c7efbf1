// Recognises addresses of the app's own origin.
#include "platform/linux/webview_origin.hpp"

#include <string>

#include "common/unicode_text.hpp"

namespace rackward {

bool is_app_origin_uri(std::string_view uri) {
  const std::string prefix = std::string(app_scheme) + "://";
  if (uri.size() < prefix.size() || !equals_ignoring_ascii_case(uri.substr(0, prefix.size()), prefix)) return false;
  const auto rest = uri.substr(prefix.size());
  // The authority ends at the first "/", "?" or "#"; anything else in it ("@", ":") means a user
  // or a port and so another origin.
  const auto authority = rest.substr(0, rest.find_first_of("/?#"));
  return equals_ignoring_ascii_case(authority, app_host);
}

}  // namespace rackward
