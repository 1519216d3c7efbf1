// Vendors and links as the interface's model makes them, in C++: the placeholder vendors, the
// vendor a plug-in shows, and the web search for a plug-in.
#pragma once

#include <string>
#include <string_view>

#include "library_model/library_records.hpp"

namespace rackward {

// The domain of the store whose search links a library replaces by web searches; the window's
// settings name the same.
inline constexpr std::string_view plugin_store_domain = "pluginboutique.com";

// Whether a vendor text is no real vendor: empty, "Unknown vendor", "Manu", or a short capital code.
bool is_placeholder_vendor(std::string_view vendor);

// The vendor a plug-in shows and is grouped under.
std::string display_vendor(const LibraryPlugin& plugin);

// A web search for "vendor name plugin" on the search page; an empty or unknown vendor and an
// empty name are left out, and the words are encoded as a URI component.
std::string web_search_url(std::string_view search_page, std::string_view vendor, std::string_view name);

}  // namespace rackward
