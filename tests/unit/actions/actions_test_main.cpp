// Runs the file command tests with HOME and the XDG folders inside one temporary folder. GLib reads
// these variables once per process, so they are set before any test runs; the folders stay for the
// whole run and every test uses names of its own inside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "test_support.hpp"

namespace {

using rackward::test_support::write_file;
using rackward::test_support::write_program;

class DesktopFolders final : public ::testing::Environment {
 public:
  void SetUp() override {
    const auto& root = folder_.emplace().path();
    for (const auto* name : {"home", "data", "config", "cache", "system-data", "runtime"}) {
      std::filesystem::create_directories(root / name);
    }
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "system-data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("RACKWARD_OPENED_FOLDER_RECORD", (root / "opened-folder").c_str(), 1);

    // The only application for folders: records the address it was asked to open.
    write_program(root / "bin" / "record-opened-folder",
                  "#!/bin/sh\nprintf '%s' \"$1\" > \"$RACKWARD_OPENED_FOLDER_RECORD.part\"\n"
                  "mv \"$RACKWARD_OPENED_FOLDER_RECORD.part\" \"$RACKWARD_OPENED_FOLDER_RECORD\"\n");
    write_file(root / "data" / "applications" / "record-opened-folder.desktop",
               "[Desktop Entry]\nType=Application\nName=Record opened folder\nExec=" +
                   (root / "bin" / "record-opened-folder").string() + " %f\nMimeType=inode/directory;\n");
    write_file(root / "config" / "mimeapps.list",
               "[Default Applications]\ninode/directory=record-opened-folder.desktop\n");
  }

  void TearDown() override { folder_.reset(); }

 private:
  std::optional<rackward::test_support::TemporaryFolder> folder_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DesktopFolders);
  return RUN_ALL_TESTS();
}
