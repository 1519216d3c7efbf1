// The desktop module's exported entry, under the name that desktop_services.hpp gives.
#include "platform/linux/desktop_services.hpp"

extern "C" __attribute__((visibility("default"))) const rackward::DesktopServices* rackward_desktop_services_v2() {
  return rackward::linked_desktop_services();
}
