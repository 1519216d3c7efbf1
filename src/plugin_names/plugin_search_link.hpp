// The web-search link for a plug-in, which both the scanner's vendor resolution and the rebuild
// assistant's fallback use.
#pragma once

#include <string>
#include <string_view>

namespace rackward {

// search_page is the engine's search address, such as "https://www.google.com/search". The query
// is the vendor (left out when blank or "Unknown vendor"), the name and "plugin", single-spaced
// and percent-encoded.
std::string google_plugin_search_url(std::string_view search_page, std::string_view vendor,
                                     std::string_view plugin_name);

}  // namespace rackward
