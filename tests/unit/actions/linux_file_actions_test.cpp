// The Linux form: the freedesktop.org Trash under XDG_DATA_HOME, and reveal through a file manager
// on a private session bus or, without one, through the default application for folders. HOME and
// the XDG folders point into a temporary folder for the whole run (see actions_test_main.cpp).
#include "platform/linux/linux_file_actions.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "actions/file_commands.hpp"
#include "support/private_session_bus.hpp"
#include "test_support.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::entry_names;
using test_support::PrivateSessionBus;
using test_support::read_file;
using test_support::wait_for_file;
using test_support::write_file;

// Relies on XDG_DATA_HOME being set for the whole run; the Trash checked below is the folder named
// Trash directly under this path.
fs::path data_home() {
  return std::getenv("XDG_DATA_HOME");
}

// A folder of this test's own beside the Trash, so that both are on one file system.
fs::path test_files() {
  // Keying the folder on the running test's name keeps each test's bundles apart, so a test that
  // checks the folder is empty sees only what it made itself.
  return data_home().parent_path() / "plugins" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The marker holds the bundle's original path, so after a move a test can tell which bundle landed
// where; the path is returned as text for the actions under test.
std::string make_bundle(const fs::path& path) {
  write_file(path / "Contents" / "marker", path.string());
  return path.string();
}

// Converts a local path to a file URI as GLib does, giving empty text when conversion fails, so it
// can be compared with the URIs the fake file manager received.
std::string file_uri(const fs::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri == nullptr ? "" : uri;
  g_free(uri);
  return text;
}

// The original path that a .trashinfo record names.
std::string trashed_from(const fs::path& info_file) {
  const auto text = read_file(info_file);
  // Searching for "\nPath=" matches the key only at the start of a line after the first, and the
  // value begins 6 characters on, the length of that search text.
  const auto begin = text.find("\nPath=");
  if (begin == std::string::npos) return {};
  const auto end = text.find('\n', begin + 1);
  // If no newline follows, end is npos and substr stops at the text's end, so a final line without
  // a newline still gives its value. Example: "\nPath=/a%20b\n" gives "/a%20b", which unescapes to
  // "/a b".
  const auto escaped = text.substr(begin + 6, end - begin - 6);
  gchar* path = g_uri_unescape_string(escaped.c_str(), nullptr);
  // A null result from GLib becomes empty text, which never equals a bundle path.
  std::string original = path == nullptr ? "" : path;
  g_free(path);
  return original;
}

TEST(LinuxTrashTest, files_go_to_the_desktop_trash_with_a_record_of_where_they_came_from) {
  // The names hold an apostrophe, shell substitution syntax, non-ASCII bytes and a line feed; each
  // must arrive in the Trash byte for byte and be recorded under its original path.
  const std::vector<std::string> names{"Studio's EQ (linux).vst3", "$(touch pwned) linux.clap",
                                       "\xC3\x9C"
                                       "ber Pl\xC3\xBCg linux.vst3",
                                       "line\nfeed linux.so"};
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(make_bundle(test_files() / name));
  auto actions = make_linux_file_actions();

  const auto outcome = move_plugins_to_trash(*actions, paths);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  for (std::size_t index = 0; index < names.size(); ++index) {
    EXPECT_FALSE(fs::exists(paths[index]));
    // The bundle keeps its name under Trash/files, and its record is that name plus .trashinfo
    // under Trash/info.
    EXPECT_EQ(read_file(data_home() / "Trash" / "files" / names[index] / "Contents" / "marker"), paths[index]);
    EXPECT_EQ(trashed_from(data_home() / "Trash" / "info" / (names[index] + ".trashinfo")), paths[index]);
  }
  // Nothing may be left behind in the source folder, not even a partial copy.
  EXPECT_TRUE(entry_names(test_files()).empty());
}

TEST(LinuxTrashTest, the_checks_come_before_anything_moves_with_the_same_texts) {
  const auto first = make_bundle(test_files() / "First.vst3");
  const auto not_text = make_bundle(test_files() / "Bad \xFF.vst3");
  const auto missing = (test_files() / "Missing.vst3").string();
  struct Case {
    std::vector<std::string> paths;
    std::string error;
  };
  // Each failing case puts a good path first, so a check that ran after a move would lose that
  // bundle; the final check shows it survived all four. "/" has no final name, and a name with a
  // byte that is not UTF-8 is refused the same way.
  const std::vector<Case> cases{{{}, "No plugin paths were provided."},
                                {{first, missing}, "Path does not exist: " + missing},
                                {{first, "/"}, "Could not determine file name for path: /"},
                                {{first, not_text}, "Could not determine file name for path: " + not_text}};
  auto actions = make_linux_file_actions();
  for (const auto& example : cases) EXPECT_EQ(move_plugins_to_trash(*actions, example.paths).error(), example.error);
  EXPECT_TRUE(fs::exists(first));
}

TEST(LinuxTrashTest, paths_that_could_not_be_trashed_are_listed_in_the_order_given_with_the_system_reason) {
  const auto trash = data_home() / "Trash";
  const auto aside = data_home() / "Trash.aside";
  // The Trash is moved aside and a plain file put in its place, so GIO cannot create its
  // subfolders and every move fails.
  if (fs::exists(trash)) fs::rename(trash, aside);
  write_file(trash, "a file where the Trash folder should be");
  // "B" before "A" makes a sorted list differ from the order given, so the message proves it keeps
  // the caller's order.
  const auto first = make_bundle(test_files() / "B.vst3");
  const auto second = make_bundle(test_files() / "A.clap");
  auto actions = make_linux_file_actions();

  const auto outcome = move_plugins_to_trash(*actions, {first, second});

  // Restoring before any assertion means a failed ASSERT cannot leave later tests with a broken
  // Trash.
  fs::remove(trash);
  if (fs::exists(aside)) fs::rename(aside, trash);
  // GIO's own words follow in parentheses, one reason per path, so that the user learns why.
  const auto listed = "Trash permission may have been denied. These files were not moved: " + first + ", " + second;
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().starts_with(listed + " (")) << outcome.error();
  EXPECT_TRUE(outcome.error().ends_with(")")) << outcome.error();
  // A "; " after the listed paths shows that more than one reason was appended, one for each path.
  EXPECT_NE(outcome.error().find("; ", listed.size()), std::string::npos) << outcome.error();
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

// Owns org.freedesktop.FileManager1 on the given bus and records the items it is asked to show,
// serving calls on a thread of its own while the test waits in the synchronous reveal.
class FakeFileManager {
 public:
  // Creates its own context and loop, starts the serving thread, then blocks until serve has
  // registered or failed, so serving() is final once construction returns. The promise is lent by
  // reference; waiting on its future keeps it alive until serve has set it.
  explicit FakeFileManager(std::string address)
      : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    std::promise<bool> ready;
    auto serving = ready.get_future();
    thread_ = std::thread([this, address = std::move(address), &ready] { serve(address, ready); });
    serving_ = serving.get();
  }
  FakeFileManager(const FakeFileManager&) = delete;
  FakeFileManager& operator=(const FakeFileManager&) = delete;
  // Quitting is queued onto the serving thread's context rather than called here, so the loop
  // stops from its own thread; the loop and context are released only after join, since serve uses
  // both until it returns.
  ~FakeFileManager() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return gboolean{G_SOURCE_REMOVE};
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // False when the connection, the interface XML, the object registration or the name request
  // failed; tests assert it before relying on the fake.
  [[nodiscard]] bool serving() const { return serving_; }
  // Returns a copy taken under the mutex, because handle_call appends from the serving thread.
  std::vector<std::string> shown() {
    const std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void serve(const std::string& address, std::promise<bool>& ready) {
    // Making context_ the thread default makes the connection created below dispatch its method
    // calls into this loop, so they run on this thread once the loop starts.
    g_main_context_push_thread_default(context_);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // Describes the one method the fake answers, ShowItems with a list of URIs and a startup id;
    // registration uses this first and only interface.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startupId' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    bool owned = false;
    // The object is registered before the name is requested, so a call that arrives as soon as the
    // name is owned already finds a handler.
    if (connection != nullptr && node != nullptr &&
        g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable_,
                                          this, nullptr, nullptr) != 0) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
          nullptr, nullptr);
      if (reply != nullptr) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        // owned becomes true for one reply value only, and any earlier failure leaves it false, so
        // serving() is false unless the name was taken.
        owned = result == 1;
        g_variant_unref(reply);
      }
    }
    // Setting ready lets the constructor return and the test call reveal; the loop that answers
    // those calls starts right after.
    ready.set_value(owned);
    // Runs until the destructor's queued quit; the cleanup after it closes the connection and pops
    // the context pushed at the start.
    g_main_loop_run(loop_);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (connection != nullptr) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context_);
  }

  static void handle_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* manager = static_cast<FakeFileManager*>(self);
    const gchar** uris = nullptr;
    const gchar* startup_id = nullptr;
    // With "^a&s" the array of strings is newly allocated but its strings point into parameters,
    // which is why only the array is freed below and each URI is copied into shown_.
    g_variant_get(parameters, "(^a&s&s)", &uris, &startup_id);
    {
      const std::lock_guard lock(manager->mutex_);
      for (const gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) manager->shown_.emplace_back(*uri);
    }
    g_free(uris);
    // Replying with an empty result ends the call, so the synchronous reveal in the test thread
    // can return.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_;
  GMainLoop* loop_;
  // Only method calls are handled; the property getter and setter are null.
  const GDBusInterfaceVTable vtable_{handle_call, nullptr, nullptr, {}};
  std::mutex mutex_;
  std::vector<std::string> shown_;
  // Written once by the constructor from the promise's value.
  bool serving_ = false;
  std::thread thread_;
};

// Tests remove this record first, so only an opening during the test itself can produce it.
fs::path opened_folder_record() {
  return std::getenv("RACKWARD_OPENED_FOLDER_RECORD");
}

TEST(LinuxRevealTest, the_file_manager_is_asked_to_show_the_item_itself) {
  fs::remove(opened_folder_record());
  const PrivateSessionBus bus;
  FakeFileManager file_manager(bus.address());
  ASSERT_TRUE(file_manager.serving());
  const auto path = make_bundle(test_files() / "Studio's EQ #1.vst3");
  auto actions = make_linux_file_actions();

  const auto outcome = reveal_in_finder(*actions, path);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // The fake must receive exactly one item, the URI of the bundle itself rather than of its
  // folder.
  EXPECT_EQ(file_manager.shown(), std::vector<std::string>{file_uri(path)});
  // No record means the default-application route was not also taken.
  EXPECT_FALSE(fs::exists(opened_folder_record()));
}

TEST(LinuxRevealTest, without_a_file_manager_on_the_bus_the_containing_folder_opens_in_the_default_application) {
  fs::remove(opened_folder_record());
  // Nothing on this bus owns the file manager name, so reveal falls back to opening a folder.
  const PrivateSessionBus bus;
  const auto path = make_bundle(test_files() / "Keys & Pads.clap");
  auto actions = make_linux_file_actions();

  const auto outcome = reveal_in_finder(*actions, path);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // The opening finishes after reveal returns, so the test waits for the record instead of reading
  // it at once.
  ASSERT_TRUE(wait_for_file(opened_folder_record()));
  // The folder opened is the bundle's parent, the test's own folder, not the bundle.
  EXPECT_EQ(read_file(opened_folder_record()), test_files().string());
}

}  // namespace
}  // namespace rackward
