// Fuzz target: a message from the page to the window's bridge, then the arguments of an invoke
// as the dispatcher reads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/webview_bridge_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto request = rackward::decode_bridge_request(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!request.ok()) return 0;
  // The dispatcher copies and compares what it reads, and a command's answer is written out.
  if (const auto& arguments = request.value().arguments) {
    const nlohmann::json copy = *arguments;
    if (copy != *arguments) __builtin_trap();
    static_cast<void>(copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return 0;
}
