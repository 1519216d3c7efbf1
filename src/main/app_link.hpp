// The rackward: links that the desktop hands the application: the password reset coming back from
// the maker's site. A link is outside input: it is read strictly into the event the page receives,
// its size is bounded, and its content (a one-time code or a session's tokens) is never echoed.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

inline constexpr std::size_t app_link_size_limit = 8192;

// Whether text is meant as a rackward: link (its scheme, in any case), as opposed to an option.
bool is_app_link(std::string_view text);

// Reads "rackward://reset-password" followed by the recovery result that the maker's site forwards,
// in the query or the fragment, into one of:
//   {"action":"reset-password","code":"<one-time code>"}
//   {"action":"reset-password","session":{"access_token":"...","refresh_token":"...",
//     "token_type":"bearer","expires_in":3600,"expires_at":1767225600}}   (the numbers when given)
//   {"action":"reset-password","failure":{"error":"access_denied","code":"otp_expired",
//     "description":"Email link is invalid or has expired"}}
// A link of any other form fails with a text that says what is wrong without quoting the link.
Outcome<nlohmann::json> read_app_link(std::string_view link);

}  // namespace rackward
