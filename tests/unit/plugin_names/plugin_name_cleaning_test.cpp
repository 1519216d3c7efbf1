// Cleaning of raw plug-in names into the names the library shows.
#include "plugin_names/plugin_name_cleaning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

struct NameCase {
  std::string raw;
  std::string cleaned;
};

void expect_cleaned(const std::vector<NameCase>& cases) {
  // The raw name is streamed so a failure shows which input went wrong.
  for (const auto& [raw, cleaned] : cases) EXPECT_EQ(clean_plugin_name(raw), cleaned) << "raw name: " << raw;
}

TEST(PluginNameCleaningTest, extensions_are_removed_wherever_they_stand_and_only_in_small_letters) {
  // Extensions are removed even inside the name ("My.vstEcho") and stacked
  // ("Echo.vst3.component"). Capitals are left alone (".VST3"). Whitespace, the Unicode spaces
  // included, is trimmed, so a name made only of spaces comes out empty.
  expect_cleaned({
      {"Echo.vst3", "Echo"},
      {"Echo.component", "Echo"},
      {"Echo.vst3.component", "Echo"},
      {"Echo.vst", "Echo"},
      {"Echo.aaxplugin", "Echo"},
      {"Echo.clap", "Echo"},
      {"Echo.dll", "Echo"},
      {"Echo.VST3", "Echo.VST3"},
      {"My.vstEcho", "MyEcho"},
      {"  Echo .vst3 ", "Echo"},
      {"", ""},
      {"\u00a0\u3000", ""},
  });
}

TEST(PluginNameCleaningTest, one_architecture_marker_is_dropped_from_the_end) {
  // The marker needs no separator ("Tux64" gives "Tu") but must end the name ("x640" stays). Only
  // the last marker goes. It is still found behind an extension ("Echo_x64.dll").
  expect_cleaned({
      {"Echo x64", "Echo"},
      {"Echo_x86", "Echo"},
      {"Echo-X64", "Echo"},
      {"Echo x64 x86", "Echo x64"},
      {"Tux64", "Tu"},
      {"Echo_x64.dll", "Echo"},
      {"x64", ""},
      {"Echo x640", "Echo x640"},
      {"Echo", "Echo"},
  });
}

TEST(PluginNameCleaningTest, hook_names_are_expanded_into_product_and_version) {
  expect_cleaned({
      {"iZAlpha7VST3Hook.vst3", "Alpha 7"},
      {"iZAlpha7AUHook", "Alpha 7"},
      {"iZAlpha7AAXHook", "Alpha 7"},
      {"iZAlpha7VSTHook", "Alpha 7"},
      {"iZAlpha10Hook", "Alpha 10"},
      {"izbeta hook", "Beta"},
      {"iZHook", "iZHook"},
      {"iz  hook", "iz  hook"},
      {"iZ7Hook", "7"},
      {"iZOzone12AUHook", "Ozone 12"},
      {"iZa1b2Hook", "A 1b 2"},
      {"iZ\u00dfetaHook", "SSeta"},
      {"IZALPHA7VST3HOOK", "ALPHA 7"},
      {"iZAlpha7Hook x64", "iZAlpha7Hook"},
      {"beta hook", "beta hook"},
  });
}

}  // namespace
}  // namespace rackward
