// Fuzz target: a downloaded vendor catalogue and manifest, through the checks made before either
// is cached.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vendors/vendor_catalogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(rackward::validate_vendor_alias_json(text));
  static_cast<void>(rackward::parse_vendor_alias_manifest(text));
  return 0;
}
