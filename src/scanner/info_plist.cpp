// Info.plist reading through libplist, which accepts both the XML and the binary form.
#include "scanner/info_plist.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "common/unicode_text.hpp"
#include "scanner/plist_bounds.hpp"

namespace rackward {
namespace {

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// A plist may carry bytes that are not UTF-8; the record must stay valid text for the interface.
std::optional<std::string> string_under(plist_t dictionary, const char* key) {
  const plist_t node = plist_dict_get_item(dictionary, key);
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (text == nullptr) return std::nullopt;
  return text_from_bytes(std::string_view(text, static_cast<std::size_t>(length)));
}

// The first element of AudioComponents, when AudioComponents is an array that starts with a dictionary.
plist_t first_audio_component(plist_t dictionary) {
  const plist_t components = plist_dict_get_item(dictionary, "AudioComponents");
  if (components == nullptr || plist_get_node_type(components) != PLIST_ARRAY) return nullptr;
  if (plist_array_get_size(components) == 0) return nullptr;
  const plist_t first = plist_array_get_item(components, 0);
  if (first == nullptr || plist_get_node_type(first) != PLIST_DICT) return nullptr;
  return first;
}

}  // namespace

std::optional<InfoPlistValues> parse_info_plist(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  if (!plist_is_within_bounds(bytes)) return std::nullopt;
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  const PlistHandle root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  InfoPlistValues values;
  if (const plist_t component = first_audio_component(root.get()); component != nullptr) {
    values.audio_component_name = string_under(component, "name");
    values.audio_component_manufacturer = string_under(component, "manufacturer");
  }
  values.display_name = string_under(root.get(), "CFBundleDisplayName");
  values.bundle_name = string_under(root.get(), "CFBundleName");
  values.short_version = string_under(root.get(), "CFBundleShortVersionString");
  values.bundle_version = string_under(root.get(), "CFBundleVersion");
  values.identifier = string_under(root.get(), "CFBundleIdentifier");
  return values;
}

}  // namespace rackward
