// DesktopServices: what talks to the user's desktop session through GIO and libsecret (the Trash,
// the file manager and the Secret Service). The executable takes them from the desktop module,
// which the first command that needs one loads, so that every other command starts without GIO
// and libsecret; the tests link them in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "platform/linux/secret_service_session.hpp"

namespace rackward {

struct DesktopServices {
  std::string (*move_to_trash)(const std::vector<std::string>& paths);
  Outcome<Nothing> (*reveal)(const std::string& path);
  Outcome<std::unique_ptr<SecretServiceSession>> (*open_secret_service)();
};

// The module's one exported function is extern "C" under this name and gives the services. The
// name carries the version of the services' layout, so that a module from another build fails to
// load instead of being called wrongly.
inline constexpr const char* desktop_entry_name = "rackward_desktop_services_v2";
using DesktopEntry = const DesktopServices* (*)();

// The services of this program; a failure says why they cannot be had (a missing module names the
// file it looked for).
Outcome<const DesktopServices*> desktop_services();

// The services over GIO and libsecret themselves, as the module and the tests link them.
const DesktopServices* linked_desktop_services();

}  // namespace rackward
