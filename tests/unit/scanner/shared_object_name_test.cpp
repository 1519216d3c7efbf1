// The names that Linux shared objects give, as makers and distributions name the files.
#include "scanner/shared_object_name.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace rackward {
namespace {

TEST(SharedObjectName, drops_the_ending_a_format_suffix_and_a_library_prefix) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ZynEcho.so", "ZynEcho"},
      {"DragonflyHallReverb-vst.so", "DragonflyHallReverb"},
      {"amsynth_vst.so", "amsynth"},
      {"Kars-VST.so", "Kars"},
      {"Nekobi-vst2.so", "Nekobi"},
      {"MVerb-Vst3.so", "MVerb"},
      {"ZamComp-clap.so", "ZamComp"},
      {"libFdnReverb.so", "FdnReverb"},
      {"libFoo-vst.so", "Foo"},
      {"libretto.so", "libretto"},
      {"lib3Band.so", "lib3Band"},
      {"gate-mono.so", "gate-mono"},
      {"my-vst-synth.so", "my-vst-synth"},
      {"Synth_vst3.so", "Synth_vst3"},
      {"Echo-vst-vst.so", "Echo-vst"},
      {"-vst.so", "-vst"},
      {"Echo", "Echo"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(plugin_name_of_shared_object(file), name) << file;
}

}  // namespace
}  // namespace rackward
