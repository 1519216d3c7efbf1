// GTK's native file chooser, which goes through the desktop's portal where there is one.
#include "platform/linux/webview_file_dialog.hpp"

#include <memory>
#include <string>

#include "platform/linux/webview_bridge_protocol.hpp"

namespace rackward {
namespace {

GtkFileFilter* filter_of(FileKind kind) {
  GtkFileFilter* filter = gtk_file_filter_new();
  if (kind == FileKind::library) {
    gtk_file_filter_set_name(filter, "Rackward library (*.rackward)");
    gtk_file_filter_add_pattern(filter, "*.rackward");
  } else {
    gtk_file_filter_set_name(filter, "CSV (*.csv)");
    gtk_file_filter_add_pattern(filter, "*.csv");
    gtk_file_filter_add_mime_type(filter, "text/csv");
  }
  return filter;
}

GtkFileFilter* every_file_filter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "All files");
  gtk_file_filter_add_pattern(filter, "*");
  return filter;
}

// The page's answer: the chosen path, remembered for its commands, or null.
void answer_with(WebviewShell& shell, std::uint64_t call, FileDialogMode mode, const char* path) {
  if (path == nullptr || *path == '\0') {
    shell.settle_call(call, {BridgeReply::Kind::result, "null"});
    return;
  }
  shell.chosen_files.remember(mode, path);
  shell.settle_call(call, {BridgeReply::Kind::result, json_text_of_string(path)});
}

void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto& shell = *static_cast<WebviewShell*>(data);
  char* path = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  const auto call = shell.file_dialog_call;
  shell.file_dialog = nullptr;
  shell.file_dialog_call = 0;
  answer_with(shell, call, shell.file_dialog_mode, path);
  g_free(path);
  g_object_unref(dialog);
}

}  // namespace

void choose_file_for_page(WebviewShell& shell, std::uint64_t call, const FileDialogRequest& request) {
  if (!shell.options.automation_chosen_file.empty()) {
    answer_with(shell, call, request.mode, shell.options.automation_chosen_file.c_str());
    return;
  }
  if (shell.file_dialog != nullptr) {
    shell.settle_call(call, {BridgeReply::Kind::error, "A file dialog is already open."});
    return;
  }
  const bool saving = request.mode == FileDialogMode::save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      saving ? "Save Library File" : "Open Library File", GTK_WINDOW(shell.window),
      saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, saving ? "_Save" : "_Open", "_Cancel");
  if (request.kind == FileKind::csv) {
    gtk_native_dialog_set_title(GTK_NATIVE_DIALOG(dialog), saving ? "Save CSV File" : "Open CSV File");
  }
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_add_filter(chooser, filter_of(request.kind));
  gtk_file_chooser_add_filter(chooser, every_file_filter());
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  shell.file_dialog = dialog;
  shell.file_dialog_call = call;
  shell.file_dialog_mode = request.mode;
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_dialog_response), &shell);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void close_file_dialog(WebviewShell& shell) {
  if (shell.file_dialog == nullptr) return;
  GtkFileChooserNative* dialog = shell.file_dialog;
  shell.file_dialog = nullptr;
  g_signal_handlers_disconnect_by_data(dialog, &shell);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  shell.settle_call(shell.file_dialog_call, {BridgeReply::Kind::result, "null"});
  shell.file_dialog_call = 0;
  g_object_unref(dialog);
}

}  // namespace rackward
