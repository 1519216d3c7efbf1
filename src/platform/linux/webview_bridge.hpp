// The page's bridge: defines window.rackwardHost before the page's scripts run and answers its
// calls (commands on the command thread, the version and site address at once, links through
// the default application).
#pragma once

#include <string>
#include <vector>

#include "platform/linux/webview_shell.hpp"

namespace rackward {

// Adds the bridge script and its reply-capable message handler to manager. The script tells the
// page the installed font_families.
void install_bridge(WebviewShell& shell, WebKitUserContentManager* manager,
                    const std::vector<std::string>& font_families);

}  // namespace rackward
