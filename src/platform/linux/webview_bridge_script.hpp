// The scripts injected at document start into the app's top frame. The channel to the shell lives
// in a script world of the bridge's own, which no page script and no frame can reach; the page's
// world gets window.rackwardHost, which speaks to the channel over a private message port.
#pragma once

#include <string>
#include <vector>

namespace rackward {

inline constexpr const char* bridge_handler_name = "rackward";
inline constexpr const char* bridge_world_name = "rackward-bridge";

// The page's script, in the page's own world. font_families are the families installed on this
// computer, which the page reads as rackwardHost.fontFamilies.
std::string bridge_script(const std::vector<std::string>& font_families);

// The channel's script, in the bridge's world: it hands the page's script a message port and
// carries each call arriving on it to the shell.
std::string bridge_channel_script();

}  // namespace rackward
