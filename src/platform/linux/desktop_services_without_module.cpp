// desktop_services where GIO and libsecret are linked into the program itself: the tests of the
// file actions and of the notes key store.
#include "platform/linux/desktop_services.hpp"

namespace rackward {

Outcome<const DesktopServices*> desktop_services() {
  return linked_desktop_services();
}

}  // namespace rackward
