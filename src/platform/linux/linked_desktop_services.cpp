// The desktop services over GIO and libsecret, gathered for the module's entry and the tests.
#include "platform/linux/desktop_services.hpp"
#include "platform/linux/linux_reveal.hpp"
#include "platform/linux/linux_trash.hpp"

namespace rackward {

const DesktopServices* linked_desktop_services() {
  static constexpr DesktopServices services{&move_to_desktop_trash, &reveal_in_file_manager,
                                            &open_secret_service_session};
  return &services;
}

}  // namespace rackward
