// Fuzz target: a scan record as the page hands it to the local data, read for the values stored
// beside it. Whatever the reader accepts must be a JSON object whose members, read whole by the JSON
// library, say the same: the same id (the last of a repeated member, as both readers take it) and as
// many plug-ins.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "local_data/scan_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto scan = rackward::read_scan_record(text);
  if (!scan.ok()) return 0;
  const auto record = nlohmann::json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) __builtin_trap();
  const auto id = record.find("id");
  if (id == record.end() || !id->is_string() || id->get<std::string>() != scan.value().id) __builtin_trap();
  const auto plugins = record.find("plugins");
  const auto count = plugins != record.end() && plugins->is_array() ? plugins->size() : 0;
  if (static_cast<std::int64_t>(count) != scan.value().plugin_count) __builtin_trap();
  if (scan.value().record != text) __builtin_trap();
  return 0;
}
