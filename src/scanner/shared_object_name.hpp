// The plug-in name that a Linux shared object's file name gives. Makers and distributions name
// the file after the plug-in with the format run on (DragonflyHallReverb-vst.so, amsynth_vst.so)
// or with the "lib" of a library before it (libFdnReverb.so).
#pragma once

#include <string_view>

namespace rackward {

// Drops the ending ".so", then a trailing "-vst", "_vst", "-vst2", "-vst3" or "-clap" (in any
// case), then a leading "lib" that comes before an ASCII capital letter; a format ending is kept
// when dropping it would leave nothing. The usual name cleaning follows.
std::string_view plugin_name_of_shared_object(std::string_view file_name);

}  // namespace rackward
