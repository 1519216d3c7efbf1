// Fuzz target: a rackward: link as the desktop or a later start hands it to the application. A link
// that is read becomes an event whose text the page parses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "main/app_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view link(reinterpret_cast<const char*>(data), size);
  const auto read = rackward::read_app_link(link);
  if (!read.ok()) return 0;
  if (size > rackward::app_link_size_limit || read.value().at("action") != "reset-password") __builtin_trap();
  const auto text = read.value().dump();
  if (nlohmann::json::parse(text) != read.value()) __builtin_trap();
  return 0;
}
