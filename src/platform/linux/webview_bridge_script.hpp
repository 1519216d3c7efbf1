// The script injected at document start into the app's top frame: it defines window.rackwardHost.
#pragma once

#include <string>
#include <vector>

namespace rackward {

inline constexpr const char* bridge_handler_name = "rackward";

// The script's text. font_families are the families installed on this computer, which the page
// reads as rackwardHost.fontFamilies.
std::string bridge_script(const std::vector<std::string>& font_families);

}  // namespace rackward
