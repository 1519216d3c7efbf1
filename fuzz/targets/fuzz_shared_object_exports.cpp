// Fuzz target: a shared object in a VST folder, whose dynamic symbols the scanner reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/shared_object_exports.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rackward::TextBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  static_cast<void>(rackward::find_vst_entry_point(bytes));
  return 0;
}
