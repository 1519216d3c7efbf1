// PrivateSessionBus: a D-Bus session bus of one test's own, with no services to start, up for the
// life of the object; it becomes the process's session bus, so nothing on the user's bus answers.
#pragma once

#include <gio/gio.h>

#include <string>

namespace rackward::test_support {

class PrivateSessionBus {
 public:
  PrivateSessionBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  [[nodiscard]] std::string address() const { return g_test_dbus_get_bus_address(bus_); }

 private:
  GTestDBus* bus_;
};

}  // namespace rackward::test_support
