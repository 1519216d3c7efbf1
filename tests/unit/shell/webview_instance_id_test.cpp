// The bus name that keeps one window per data folder.
#include "platform/linux/webview_instance_id.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace rackward {
namespace {

TEST(WindowInstanceIdTest, the_default_folder_has_the_application_id_and_every_other_folder_a_name_of_its_own) {
  const std::string id = "app.rackward.rackward";
  const std::string default_folder = "/home/user/.local/share/rackward";
  EXPECT_EQ(window_instance_id(id, default_folder, default_folder), id);
  const auto first = window_instance_id(id, "/tmp/rackward-a", default_folder);
  const auto second = window_instance_id(id, "/tmp/rackward-b", default_folder);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, window_instance_id(id, "/tmp/rackward-a", default_folder));
  EXPECT_EQ(first.rfind(id + ".folder_", 0), 0U) << first;
  EXPECT_EQ(first.size(), id.size() + 8 + 32);
  for (const auto& name : {first, second}) EXPECT_TRUE(g_application_id_is_valid(name.c_str())) << name;
}

}  // namespace
}  // namespace rackward
