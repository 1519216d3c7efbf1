// The maker's site page that a password-reset mail leads to, and its script: it forwards the
// recovery result in its address to the Rackward application as a rackward: link.
#pragma once

#include <string_view>

namespace rackward::maker_site {

// The page at /reset-password.
std::string_view reset_password_page();
// The page's script at /reset-password.js.
std::string_view reset_password_script();
// The headers both go out with: no cache, no referrer, nothing but the page's own script.
inline constexpr std::string_view reset_password_policy =
    "default-src 'none'; script-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

}  // namespace rackward::maker_site
