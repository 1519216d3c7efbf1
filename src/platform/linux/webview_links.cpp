// Navigation policy and the default application for links.
#include "platform/linux/webview_links.hpp"

#include <iostream>
#include <memory>
#include <string_view>

#include "common/unicode_text.hpp"
#include "platform/linux/webview_origin.hpp"

namespace rackward {
namespace {

// A launch waiting for the desktop to answer; call is 0 for a link the user clicked.
struct LinkLaunch {
  WebviewShell* shell;
  std::uint64_t call;
  std::string url;
};

bool is_web_link(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  const auto scheme = uri.substr(0, colon);
  return equals_ignoring_ascii_case(scheme, "http") || equals_ignoring_ascii_case(scheme, "https");
}

void on_link_launched(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<LinkLaunch> launch(static_cast<LinkLaunch*>(data));
  GError* error = nullptr;
  // gtk_show_uri_on_window reports success even when nothing can open the link; this reports
  // the real outcome.
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    launch->shell->settle_call(launch->call, {BridgeReply::Kind::result, "null"});
    return;
  }
  const std::string message = "Could not open " + launch->url + ": " + error->message;
  g_error_free(error);
  if (launch->call == 0) {
    std::cerr << "rackward: " << message << std::endl;
  } else {
    launch->shell->settle_call(launch->call, {BridgeReply::Kind::error, message});
  }
}

void launch_default_application(WebviewShell& shell, std::uint64_t call, const std::string& url) {
  GdkAppLaunchContext* launch_context = gdk_display_get_app_launch_context(gtk_widget_get_display(shell.window));
  g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(launch_context), shell.cancellable,
                                          on_link_launched, new LinkLaunch{&shell, call, url});
  g_object_unref(launch_context);
}

bool is_user_initiated(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
         webkit_navigation_action_is_user_gesture(action);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto& shell = *static_cast<WebviewShell*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri == nullptr ? "" : uri;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_origin_uri(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Everything else stays out of the window: the app has one window and one origin.
  if (is_user_initiated(action) && is_web_link(target) && shell.options.may_open_link(target)) {
    launch_default_application(shell, 0, target);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keep_view_on_app_origin(WebviewShell& shell) {
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
}

void open_link_for_page(WebviewShell& shell, std::uint64_t call, const std::string& url) {
  if (!shell.options.may_open_link(url)) {
    shell.settle_call(call, {BridgeReply::Kind::error, "Links of this kind are not opened: " + url});
    return;
  }
  launch_default_application(shell, call, url);
}

}  // namespace rackward
