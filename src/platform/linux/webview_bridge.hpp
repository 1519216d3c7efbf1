// The page's bridge: defines window.rackwardHost before the page's scripts run and answers its
// calls (commands on the command thread, the version and site address at once, links through
// the default application, the desktop's file dialog, the window's events when there are any).
#pragma once

#include <string>
#include <vector>

#include "platform/linux/webview_shell.hpp"

namespace rackward {

// Adds the bridge scripts and the reply-capable message handler, in the bridge's own script world,
// to manager. The page's script tells the page the installed font_families.
void install_bridge(WebviewShell& shell, WebKitUserContentManager* manager,
                    const std::vector<std::string>& font_families);

// Hands a rackward: link to the page as an "openedLink" event, when it has a form the application
// opens; the page hears it as soon as it listens.
void hand_link_to_page(WebviewShell& shell, const std::string& link);

}  // namespace rackward
