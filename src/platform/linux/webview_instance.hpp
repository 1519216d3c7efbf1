// One window per data folder. The first start claims a name on the session bus, derived from its
// data folder; a later start for the same folder hands its rackward: link (or, without one, a
// request to be shown) to the window that holds the name, and ends. Without a session bus every
// start opens its own window, as before.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace rackward {

class WindowClaim;

enum class ClaimOutcome { claimed, handed_over, refused };

// Claims the name instance_id for this window into claim. When another window holds it, hands
// link over to it and answers handed_over; with wait_for_name (a window that a test driver
// started), waits a while for the name to come free instead, and answers refused if it does not.
ClaimOutcome claim_window(const std::string& instance_id, const std::string& link, bool wait_for_name,
                          WindowClaim& claim);

class WindowClaim {
 public:
  // What a later start hands over, before and after the window listens.
  struct Listeners;

  WindowClaim();
  ~WindowClaim();
  WindowClaim(const WindowClaim&) = delete;
  WindowClaim& operator=(const WindowClaim&) = delete;

  // From here on, on_link hears each link a later start hands over (and any that came before)
  // and on_show each later start without one.
  void listen(std::function<void(const std::string& link)> on_link, std::function<void()> on_show);
  // Gives the name up, so that the next start opens a window of its own; nothing is heard after.
  void release();

 private:
  friend ClaimOutcome claim_window(const std::string&, const std::string&, bool, WindowClaim&);
  std::unique_ptr<Listeners> listeners_;
  GApplication* application_ = nullptr;
};

}  // namespace rackward
