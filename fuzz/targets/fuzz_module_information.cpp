// Fuzz target: a module-information file, as the scanner reads it from a bundle.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/bundle_metadata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rackward::BundleMetadata metadata;
  rackward::read_module_information(std::string_view(reinterpret_cast<const char*>(data), size), metadata);
  return 0;
}
