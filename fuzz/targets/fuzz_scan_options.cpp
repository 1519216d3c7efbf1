// Fuzz target: the argument object of scan_plugins as the command line or the page sends it,
// through the dispatcher's reading of arguments and the scan options decoder, up to the scan roots.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json_depth.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/scan_options.hpp"
#include "scanner/scan_roots.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (rackward::json_nests_deeper_than(text)) return 0;
  const auto arguments = nlohmann::json::parse(text, nullptr, false);
  if (arguments.is_discarded()) return 0;
  const auto options = rackward::decode_scan_options(
      arguments.is_object() && arguments.contains("options") ? arguments["options"] : arguments);
  if (!options.ok()) return 0;
  const auto plan = rackward::resolve_scan_roots(options.value(), rackward::native_plugin_folders());
  static_cast<void>(plan);
  return 0;
}
