// WebviewShell: what the window's signal handlers share while the window is open. It lives on
// the stack of run_window and is owned by the window's event thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/linux/webview_chosen_files.hpp"
#include "platform/linux/webview_command_thread.hpp"
#include "platform/linux/webview_page_events.hpp"
#include "platform/window_shell.hpp"

namespace rackward {

// One page call waiting for its answer; settling it twice is impossible because settling
// consumes the entry.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(PendingReply&& other) noexcept;
  PendingReply& operator=(PendingReply&&) = delete;
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // answer_json is the JSON text of the value the page's promise resolves with.
  void resolve(const std::string& answer_json);
  // The page's promise rejects with message itself.
  void reject(const std::string& message);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

struct WebviewShell {
  explicit WebviewShell(const WindowOptions& window_options) : options(window_options) {}

  const WindowOptions& options;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GCancellable* cancellable = nullptr;  // cancels link launches still running at shutdown
  std::unique_ptr<CommandThread> commands;
  std::unordered_map<std::uint64_t, PendingReply> pending_calls;
  std::uint64_t next_call = 1;
  PageEvents events;                            // what the window has to tell the page, until the page asks
  ChosenFiles chosen_files;                     // the files the page's commands may write or read
  GtkFileChooserNative* file_dialog = nullptr;  // the desktop's file dialog while it is open
  std::uint64_t file_dialog_call = 0;           // the page's call that it answers
  FileDialogMode file_dialog_mode = FileDialogMode::open;
  int exit_status = 0;

  // Keeps reply until settle_call answers it; returns the call's number.
  std::uint64_t keep_pending(PendingReply reply);
  // Answers the pending call with that number, if it still waits.
  void settle_call(std::uint64_t call, const BridgeReply& answer);
};

}  // namespace rackward
