// The Linux window shell over GTK 3 and WebKitGTK: one window on the embedded interface.
#include "platform/linux/webview_window.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "common/private_folder.hpp"
#include "platform/application_folders.hpp"
#include "platform/linux/installed_fonts.hpp"
#include "platform/linux/webview_bridge.hpp"
#include "platform/linux/webview_edit_shortcuts.hpp"
#include "platform/linux/webview_file_dialog.hpp"
#include "platform/linux/webview_instance.hpp"
#include "platform/linux/webview_instance_id.hpp"
#include "platform/linux/webview_links.hpp"
#include "platform/linux/webview_origin.hpp"
#include "platform/linux/webview_scheme.hpp"
#include "platform/linux/webview_shell.hpp"
#include "platform/window_shell.hpp"

namespace rackward {
namespace {

std::string owned_text(gchar* text) {
  std::string copy = text == nullptr ? "" : text;
  g_free(text);
  return copy;
}

struct StorageFolders {
  std::string data;
  std::string cache;
};

// Local storage persists only when the data manager has a base data folder. --data-dir keeps
// both the data and the cache in DIR; otherwise they go to the user's XDG folders.
StorageFolders storage_folders(const std::string& data_dir) {
  if (!data_dir.empty()) {
    const auto data = owned_text(g_canonicalize_filename(data_dir.c_str(), nullptr));
    return {data, owned_text(g_build_filename(data.c_str(), "cache", nullptr))};
  }
  // GLib's folders stand in only when the application's own cannot be found (no home folder).
  const auto data = application_data_folder();
  const auto cache = application_cache_folder();
  return {data ? data->string() : owned_text(g_build_filename(g_get_user_data_dir(), "rackward", nullptr)),
          cache ? cache->string() : owned_text(g_build_filename(g_get_user_cache_dir(), "rackward", nullptr))};
}

bool create_folder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) == 0) return true;
  std::cerr << "rackward: cannot create the folder " << folder << ": " << std::strerror(errno) << std::endl;
  return false;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebviewShell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<WebviewShell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "rackward");
  guint64 version[3] = {0, 0, 0};
  const char* part = shell.options.app_version.c_str();
  for (auto& number : version) {
    gchar* end = nullptr;
    number = g_ascii_strtoull(part, &end, 10);
    if (*end != '.') break;
    part = end + 1;
  }
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

void on_view_close(WebKitWebView*, gpointer data) {
  auto& shell = *static_cast<WebviewShell*>(data);
  if (shell.window != nullptr) gtk_widget_destroy(shell.window);
}

void on_window_destroy(GtkWidget*, gpointer data) {
  static_cast<WebviewShell*>(data)->window = nullptr;
  gtk_main_quit();
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& shell = *static_cast<WebviewShell*>(data);
  std::cerr << "rackward: the web view's process ended unexpectedly ("
            << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit exceeded" : "crashed") << ")"
            << std::endl;
  shell.exit_status = 1;
  if (shell.window != nullptr) gtk_widget_destroy(shell.window);
}

// Brings the window to the front for a later start of the application.
void present_window(const WebviewShell& shell) {
  if (shell.window != nullptr) gtk_window_present(GTK_WINDOW(shell.window));
}

// Runs what is still queued on the event thread, such as answers of commands that ended
// while the window closed, so that nothing is left holding a reply. The rounds are bounded
// because WebKit may keep sources of its own ready until its objects are gone.
void finish_pending_events() {
  constexpr int most_rounds = 100;
  for (int round = 0; round < most_rounds && g_main_context_pending(nullptr); ++round) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

}  // namespace

int run_webview_window(const WindowOptions& options) {
  // A window already open for this data folder takes this start's link, and this start ends: no
  // display or toolkit is needed for that.
  const auto folders = storage_folders(options.data_dir);
  WindowClaim claim;
  const auto instance_id = window_instance_id(RACKWARD_APPLICATION_ID, folders.data, storage_folders("").data);
  switch (claim_window(instance_id, options.link, options.automation, claim)) {
    case ClaimOutcome::handed_over:
      return 0;
    case ClaimOutcome::refused:
      return 1;
    case ClaimOutcome::claimed:
      break;
  }
  // The page narrows its font lists to the installed families before its first render: WebKit
  // asks fontconfig for every listed family at every size and weight on the page, and each missing
  // family made the window's first paint noticeably later. Reading fontconfig's configuration
  // takes a moment of its own, so it is done while the toolkit starts and the window is made.
  auto font_families = std::async(std::launch::async, installed_font_families);
  // The desktop matches a window to its desktop entry and icon by this name.
  g_set_prgname(RACKWARD_APPLICATION_ID);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "rackward: cannot open the window: no display is available.\n"
              << "Run it on a desktop session, or under a virtual display: xvfb-run -a rackward" << std::endl;
    return 1;
  }
  gtk_window_set_default_icon_name(RACKWARD_APPLICATION_ID);
  // The page's storage holds the sealed notes and the account session: the data folder is private.
  if (const auto data = make_private_folder(folders.data); !data.ok()) {
    std::cerr << "rackward: " << data.error() << std::endl;
    return 1;
  }
  if (!create_folder(folders.cache)) return 1;

  WebviewShell shell(options);
  shell.commands = std::make_unique<CommandThread>();
  shell.cancellable = g_cancellable_new();

  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  register_app_scheme(context, options);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  shell.view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                   "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  g_object_ref_sink(shell.view);
  keep_view_on_app_origin(shell);
  g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(shell.window), options.title.c_str());
  gtk_window_set_role(GTK_WINDOW(shell.window), "main");
  gtk_window_set_default_size(GTK_WINDOW(shell.window), options.width, options.height);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroy), &shell);

  // The page's scripts go in last, just before the page loads, so that the font families have
  // the longest time to be read.
  install_bridge(shell, content, font_families.get());
  add_edit_shortcuts(content);
  if (!options.link.empty()) hand_link_to_page(shell, options.link);
  claim.listen(
      [&shell](const std::string& link) {
        hand_link_to_page(shell, link);
        present_window(shell);
      },
      [&shell] { present_window(shell); });
  webkit_web_view_load_uri(shell.view, app_start_uri);
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
  gtk_main();

  // The next start opens a window of its own from here on, and hands nothing to this one.
  claim.release();
  close_file_dialog(shell);
  shell.commands.reset();
  g_cancellable_cancel(shell.cancellable);
  finish_pending_events();
  shell.pending_calls.clear();
  g_object_unref(shell.view);
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(data_manager);
  g_object_unref(shell.cancellable);
  finish_pending_events();
  return shell.exit_status;
}

}  // namespace rackward
