// The injected script's list of installed font families.
#include "platform/linux/webview_bridge_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

TEST(WebviewBridgeScriptTest, the_installed_families_reach_the_page_as_an_ascii_list_whatever_their_names_hold) {
  const auto script = bridge_script({"DejaVu Sans", "Caf\xc3\xa9 \"Quoted\"", "Broken \xff name", "</script>"});
  EXPECT_NE(
      script.find(
          R"(fontFamilies: Object.freeze(["DejaVu Sans","Caf\u00e9 \"Quoted\"","Broken \ufffd name","</script>"]),)"),
      std::string::npos)
      << script;
}

TEST(WebviewBridgeScriptTest, a_computer_without_fonts_gives_the_page_an_empty_list) {
  EXPECT_NE(bridge_script({}).find("fontFamilies: Object.freeze([]),"), std::string::npos);
}

}  // namespace
}  // namespace rackward
