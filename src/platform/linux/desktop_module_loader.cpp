// desktop_services for the executable: from the desktop module, loaded by the first command that
// needs the Trash, the file manager or the Secret Service.
#include "platform/linux/desktop_services.hpp"
#include "platform/linux/module_loading.hpp"

namespace rackward {

Outcome<const DesktopServices*> desktop_services() {
  const auto entry = load_module_entry("librackward-desktop.so", desktop_entry_name, "desktop module");
  if (!entry.ok()) return Outcome<const DesktopServices*>::failure(entry.error());
  return reinterpret_cast<DesktopEntry>(entry.value())();
}

}  // namespace rackward
