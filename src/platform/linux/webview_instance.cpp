// The window's claim on its bus name, through GApplication's uniqueness: its "open-link" action
// carries a later start's link, its activation a later start without one.
#include "platform/linux/webview_instance.hpp"

#include <iostream>
#include <utility>
#include <vector>

namespace rackward {

namespace {

constexpr const char* open_link_action = "open-link";
// How long a window started by a test driver waits for a window of the same folder to end.
constexpr gint64 name_wait_microseconds = 15 * G_USEC_PER_SEC;
constexpr gulong name_poll_microseconds = 100 * 1000;

}  // namespace

struct WindowClaim::Listeners {
  std::function<void(const std::string&)> on_link;
  std::function<void()> on_show;
  std::vector<std::string> early_links;
  bool early_show = false;

  void link(std::string text) {
    if (on_link) {
      on_link(text);
    } else {
      early_links.push_back(std::move(text));
    }
  }

  void show() {
    if (on_show) {
      on_show();
    } else {
      early_show = true;
    }
  }
};

namespace {

void on_open_link(GSimpleAction*, GVariant* parameter, gpointer data) {
  if (parameter == nullptr || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
  gsize length = 0;
  const char* text = g_variant_get_string(parameter, &length);
  static_cast<WindowClaim::Listeners*>(data)->link(std::string(text, length));
}

void on_activate(GApplication*, gpointer data) {
  static_cast<WindowClaim::Listeners*>(data)->show();
}

GApplication* new_application(const std::string& instance_id, WindowClaim::Listeners* listeners) {
  GApplication* application = g_application_new(instance_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GSimpleAction* action = g_simple_action_new(open_link_action, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_open_link), listeners);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
  g_object_unref(action);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), listeners);
  return application;
}

void hand_over(GApplication* remote, const std::string& link) {
  if (link.empty()) {
    g_application_activate(remote);
  } else {
    g_action_group_activate_action(G_ACTION_GROUP(remote), open_link_action, g_variant_new_string(link.c_str()));
  }
  // The call is sent without waiting for an answer: it must have left before this start ends.
  if (GDBusConnection* connection = g_application_get_dbus_connection(remote)) {
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }
}

}  // namespace

WindowClaim::WindowClaim() : listeners_(std::make_unique<Listeners>()) {}

WindowClaim::~WindowClaim() {
  release();
}

void WindowClaim::listen(std::function<void(const std::string&)> on_link, std::function<void()> on_show) {
  listeners_->on_link = std::move(on_link);
  listeners_->on_show = std::move(on_show);
  for (auto& link : std::exchange(listeners_->early_links, {})) listeners_->on_link(link);
  if (std::exchange(listeners_->early_show, false)) listeners_->on_show();
}

void WindowClaim::release() {
  if (application_ != nullptr) g_object_unref(std::exchange(application_, nullptr));
  listeners_->on_link = nullptr;
  listeners_->on_show = nullptr;
}

ClaimOutcome claim_window(const std::string& instance_id, const std::string& link, bool wait_for_name,
                          WindowClaim& claim) {
  const gint64 deadline = g_get_monotonic_time() + name_wait_microseconds;
  for (;;) {
    GApplication* application = new_application(instance_id, claim.listeners_.get());
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
      std::cerr << "rackward: a later start cannot reach this window: " << error->message << std::endl;
      g_error_free(error);
      g_object_unref(application);
      return ClaimOutcome::claimed;
    }
    if (!g_application_get_is_remote(application)) {
      claim.application_ = application;
      return ClaimOutcome::claimed;
    }
    if (!wait_for_name) {
      hand_over(application, link);
      g_object_unref(application);
      return ClaimOutcome::handed_over;
    }
    g_object_unref(application);
    if (g_get_monotonic_time() >= deadline) {
      std::cerr << "rackward: another window is open for this data folder" << std::endl;
      return ClaimOutcome::refused;
    }
    g_usleep(name_poll_microseconds);
  }
}

}  // namespace rackward
