// Fuzz target: an Info.plist in either form, as the scanner reads it from a bundle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/unicode_text.hpp"
#include "scanner/info_plist.hpp"

namespace {

// What the reader hands on becomes part of a record the page shows, so it must be valid text.
void require_text(const std::optional<std::string>& value) {
  if (value && !rackward::is_utf8_text(*value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto values = rackward::parse_info_plist(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!values) return 0;
  for (const auto* value :
       {&values->audio_component_name, &values->audio_component_manufacturer, &values->display_name,
        &values->bundle_name, &values->short_version, &values->bundle_version, &values->identifier}) {
    require_text(*value);
  }
  return 0;
}
