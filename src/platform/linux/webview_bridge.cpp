// Answers the page's calls: decodes each message, checks that it comes from the app's own page,
// and settles the page's promise with the answer.
#include "platform/linux/webview_bridge.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/webview_bridge_protocol.hpp"
#include "platform/linux/webview_bridge_script.hpp"
#include "platform/linux/webview_file_dialog.hpp"
#include "platform/linux/webview_links.hpp"
#include "platform/linux/webview_origin.hpp"

namespace rackward {
namespace {

// A command's answer on its way from the command thread to the event thread.
struct SettledCall {
  // A raw pointer: the shell must outlive the queued delivery.
  WebviewShell* shell;
  // The id that keep_pending gave the page's call.
  std::uint64_t call;
  BridgeReply answer;
};

// The unique_ptr takes ownership of the SettledCall allocated in run_command and frees it.
// G_SOURCE_REMOVE makes the idle source run once.
gboolean deliver_settled_call(gpointer data) {
  const std::unique_ptr<SettledCall> settled(static_cast<SettledCall*>(data));
  settled->shell->settle_call(settled->call, settled->answer);
  return G_SOURCE_REMOVE;
}

// Runs on the command thread. When no arguments were sent, invoke receives a null pointer.
void run_command(WebviewShell& shell, std::uint64_t call, const std::string& command,
                 const std::optional<nlohmann::json>& arguments) {
  auto answer = shell.options.invoke(command, arguments ? &*arguments : nullptr);
  // Replies belong to the event thread; g_idle_add is the thread-safe way there.
  g_idle_add(deliver_settled_call, new SettledCall{&shell, call, std::move(answer)});
}

// Judges by the view's current page URI, not by the message. A view with no URI is refused.
bool message_comes_from_app_page(const WebviewShell& shell) {
  const char* page_uri = webkit_web_view_get_uri(shell.view);
  return page_uri != nullptr && is_app_origin_uri(page_uri);
}

// Every path returns TRUE after replying or keeping the reply, which tells WebKit the message was
// handled.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<WebviewShell*>(data);
  // The origin is checked before anything in the message is read.
  if (!message_comes_from_app_page(shell)) {
    webkit_script_message_reply_return_error_message(reply, "rackward: calls are answered only for the app's own page");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "rackward: the shell received a call it cannot read");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  auto request = decode_bridge_request(text);
  // jsc_value_to_string allocated the text, so it is freed right after decoding.
  g_free(text);
  if (!request.ok()) {
    webkit_script_message_reply_return_error_message(reply, request.error().c_str());
    return TRUE;
  }
  // The reply and its context are referenced and kept under a new call id, so the page's promise
  // can be settled after this handler returns. Every case below settles through such an id.
  const auto call = shell.keep_pending(PendingReply(reply, jsc_value_get_context(value)));
  switch (request.value().service) {
    case BridgeRequest::Service::app_version:
      shell.settle_call(call, {BridgeReply::Kind::result, json_text_of_string(shell.options.app_version)});
      break;
    case BridgeRequest::Service::site_url:
      shell.settle_call(call, {BridgeReply::Kind::result, json_text_of_string(shell.options.site_url)});
      break;
    case BridgeRequest::Service::cloud_backend:
      shell.settle_call(call, {BridgeReply::Kind::result,
                               json_text_of_cloud_backend(shell.options.cloud_url, shell.options.cloud_key)});
      break;
    case BridgeRequest::Service::open_url:
      open_link_for_page(shell, call, request.value().url);
      break;
    case BridgeRequest::Service::next_event:
      // wait gives the answers that can be sent now, each carrying its own call id, so the loop
      // settles those ids rather than call. When none is ready, this call stays pending.
      for (const auto& answer : shell.events.wait(call)) {
        shell.settle_call(answer.call, {BridgeReply::Kind::result, answer.json});
      }
      break;
    case BridgeRequest::Service::choose_file:
      choose_file_for_page(shell, call, request.value().file_dialog);
      break;
    case BridgeRequest::Service::invoke: {
      auto invocation = std::move(request).value();
      // A command that writes or reads a file takes only the one the user chose.
      const auto use = shell.options.file_use_of ? shell.options.file_use_of(invocation.command) : ChosenFileUse::none;
      // A refused call is answered at once and never reaches the command thread.
      if (auto refusal = shell.chosen_files.refusal(use, invocation.arguments)) {
        shell.settle_call(call, {BridgeReply::Kind::error, *refusal});
        break;
      }
      // The command and its arguments move into the task for the command thread. The shell is
      // captured by reference.
      shell.commands->post(
          [&shell, call, command = std::move(invocation.command), arguments = std::move(invocation.arguments)] {
            run_command(shell, call, command, arguments);
          });
      break;
    }
  }
  return TRUE;
}

}  // namespace

// Takes its own references so that the reply and context outlive the signal handler.
PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

// The null checks cover a moved-from reply, which owns nothing.
PendingReply::~PendingReply() {
  if (reply_ != nullptr) webkit_script_message_reply_unref(reply_);
  if (context_ != nullptr) g_object_unref(context_);
}

// Leaves other holding nulls, so each reference is dropped exactly once.
PendingReply::PendingReply(PendingReply&& other) noexcept
    : reply_(std::exchange(other.reply_, nullptr)), context_(std::exchange(other.context_, nullptr)) {}

void PendingReply::resolve(const std::string& answer_json) {
  // The answer's JSON text reaches the page as a string value. The local reference is dropped
  // after it is handed over.
  JSCValue* answer = jsc_value_new_string(context_, answer_json.c_str());
  webkit_script_message_reply_return_value(reply_, answer);
  g_object_unref(answer);
}

void PendingReply::reject(const std::string& message) {
  webkit_script_message_reply_return_error_message(reply_, message.c_str());
}

std::uint64_t WebviewShell::keep_pending(PendingReply reply) {
  // Ids come from a counter, so each pending call gets a fresh one.
  const auto call = next_call++;
  pending_calls.emplace(call, std::move(reply));
  return call;
}

void WebviewShell::settle_call(std::uint64_t call, const BridgeReply& answer) {
  const auto entry = pending_calls.find(call);
  // An unknown or already settled id is ignored, so each call is answered at most once.
  if (entry == pending_calls.end()) return;
  if (answer.kind == BridgeReply::Kind::result) {
    entry->second.resolve(answer.text);
  } else {
    entry->second.reject(answer.text);
  }
  // Erasing the entry destroys the PendingReply, which releases its references.
  pending_calls.erase(entry);
}

void install_bridge(WebviewShell& shell, WebKitUserContentManager* manager,
                    const std::vector<std::string>& font_families) {
  // The handler must be connected before the name is registered, or early calls go unanswered.
  g_signal_connect(manager, (std::string("script-message-with-reply-received::") + bridge_handler_name).c_str(),
                   G_CALLBACK(on_script_message), &shell);
  // Only the bridge's own world has the handler, and only the top frame runs a script there: a
  // frame inside the page, even of the app's own origin, has no way to the shell.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler_name,
                                                                         bridge_world_name);
  // The channel script runs in the bridge's world, which alone has the handler.
  const auto channel_text = bridge_channel_script();
  WebKitUserScript* channel = webkit_user_script_new_for_world(
      channel_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      bridge_world_name, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, channel);
  // The manager now holds the script, so this reference is released.
  webkit_user_script_unref(channel);
  // With no world name, this script runs in the page's own world at document start, before the
  // page's scripts.
  const auto script_text = bridge_script(font_families);
  WebKitUserScript* script = webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void hand_link_to_page(WebviewShell& shell, const std::string& link) {
  // A shell without read_link treats every link as having no form the window opens.
  const auto detail = shell.options.read_link ? shell.options.read_link(link) : std::nullopt;
  if (!detail) {
    // The link is not repeated: it may carry a one-time code or a session's tokens.
    std::cerr << "rackward: a link of no form this window opens was refused" << std::endl;
    return;
  }
  // detail is inserted as JSON text. add returns an answer only when a call can take the event
  // now, and that call is then settled.
  if (auto answer = shell.events.add(R"({"type":"openedLink","detail":)" + *detail + "}")) {
    shell.settle_call(answer->call, {BridgeReply::Kind::result, answer->json});
  }
}

}  // namespace rackward
