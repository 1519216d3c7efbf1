// The native folders of a Linux build, read from the environment at each call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/application_folders.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

using test_support::ScopedEnvironmentVariable;

// Flattens the default folders to "FORMAT folder" lines, so two PluginFolders compare as string
// vectors and a failure prints readable text.
std::vector<std::string> folder_lines(const PluginFolders& folders) {
  std::vector<std::string> lines;
  for (const auto& folder : folders.default_folders)
    lines.push_back(std::string(folder.format.name) + " " + folder.folder);
  return lines;
}

TEST(NativePluginFolders, on_linux_read_home_and_the_path_variables_at_each_call) {
  const ScopedEnvironmentVariable home("HOME", "/home/bea");
  const ScopedEnvironmentVariable vst3("VST3_PATH", "/opt/vst3");
  // VST_PATH and CLAP_PATH are unset, and LXVST_PATH is set but empty. The hand-built environment
  // below leaves all three out, so an empty value is expected to act like an unset one.
  const ScopedEnvironmentVariable vst("VST_PATH", std::nullopt);
  const ScopedEnvironmentVariable lxvst("LXVST_PATH", "");
  const ScopedEnvironmentVariable clap("CLAP_PATH", std::nullopt);
  const ScopedEnvironmentVariable lv2("LV2_PATH", "/opt/lv2");
  // native_plugin_folders reads the environment at this call and must match linux_plugin_folders
  // given the same values by hand.
  const auto lines = folder_lines(native_plugin_folders());
  EXPECT_EQ(lines, folder_lines(
                       linux_plugin_folders({.home = "/home/bea", .vst3_path = "/opt/vst3", .lv2_path = "/opt/lv2"})));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VST3 /opt/vst3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LV2 /opt/lv2"), lines.end());
  // home_folder is expected to be exactly the HOME value set above.
  EXPECT_EQ(native_plugin_folders().home_folder, "/home/bea");
}

TEST(NativeApplicationFolders, on_linux_follow_the_xdg_variables_and_home) {
  const ScopedEnvironmentVariable home("HOME", "/home/bea");
  {
    // These two live only inside the braces, so the lines after the block see different values,
    // showing the variables are read at each call.
    const ScopedEnvironmentVariable data("XDG_DATA_HOME", "/tmp/data");
    const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", "/tmp/cache");
    EXPECT_EQ(application_data_folder(), std::filesystem::path("/tmp/data/rackward"));
    EXPECT_EQ(application_cache_folder(), std::filesystem::path("/tmp/cache/rackward"));
  }
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", std::nullopt);
  // An unset XDG_DATA_HOME and an empty XDG_CACHE_HOME both fall back below HOME.
  const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", "");
  EXPECT_EQ(application_data_folder(), std::filesystem::path("/home/bea/.local/share/rackward"));
  EXPECT_EQ(application_cache_folder(), std::filesystem::path("/home/bea/.cache/rackward"));
}

TEST(NativeApplicationFolders, on_linux_find_the_home_folder_in_the_user_database_without_home) {
  // With HOME unset, only the shape is checked: an absolute path ending in share/rackward. The
  // exact home depends on the account running the test.
  const ScopedEnvironmentVariable home("HOME", std::nullopt);
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", std::nullopt);
  const auto folder = application_data_folder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_EQ(folder->filename(), "rackward");
  EXPECT_EQ(folder->parent_path().filename(), "share");
}

}  // namespace
}  // namespace rackward
