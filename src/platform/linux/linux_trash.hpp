// Moving files to the desktop Trash as the freedesktop.org Trash specification defines it.
#pragma once

#include <string>
#include <vector>

namespace rackward {

// Trashes every path through GIO, so that file managers can restore them. A path that cannot be
// trashed stays where it is and the others are still tried; the caller reports what is left.
// Returns GIO's own descriptions of the failures, joined by "; ", or an empty text.
std::string move_to_desktop_trash(const std::vector<std::string>& paths);

}  // namespace rackward
