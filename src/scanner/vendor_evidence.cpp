// Vendor evidence gathering.
#include "scanner/vendor_evidence.hpp"

#include <algorithm>
#include <array>

#include "common/unicode_text.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

// Compared with a folder name trimmed and in lower case: the folders on the way to every default
// plug-in folder of both platforms, and the names that such folders commonly have elsewhere.
constexpr std::array<std::string_view, 42> generic_folder_names{
    "vst", "aax", "user", "home", "vst2", "vst3", "clap", "avid", "users", "audio", "macos", "common", "plugin",
    "library", "plugins", "programs", "plug-ins", "contents", "component", "aaxplugin", "steinberg", "resources",
    "vstplugins", "components", "aaxplugins", "vst plugins", "applications", "common files", "program files",
    "application support", "program files (x86)",
    // The Linux plug-in folders: /usr/lib/vst3, /usr/local/lib/lxvst, ~/.clap, /usr/lib/lv2 and
    // their kin.
    "usr", "lib", "lib64", "local", "lxvst", "lv2", ".vst", ".vst3", ".clap", ".lxvst", ".lv2"};

std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u; }));
}

bool is_drive_letter(std::string_view component) {
  return character_count(component) == 2 && component.back() == ':';
}

bool is_generic_folder_name(std::string_view component) {
  // ASCII lower-casing is enough: no generic name holds a letter that a non-ASCII capital maps to.
  return std::any_of(generic_folder_names.begin(), generic_folder_names.end(), [component](std::string_view generic) {
    return generic.size() == component.size() && equals_ignoring_ascii_case(component, generic);
  });
}

// The folder part of a path, as the parent of its last component.
std::string_view parent_of(std::string_view path_text) {
  while (path_text.size() > 1 && path_text.back() == '/') path_text.remove_suffix(1);
  const auto slash = path_text.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return path_text.substr(0, 1);
  return path_text.substr(0, slash);
}

// The next component of a path from position on, as a path reads them: empty pieces and inner "."
// skipped, ".." kept; none at the end. Position moves past it.
std::optional<std::string_view> next_component(std::string_view path, std::size_t& position) {
  while (position < path.size()) {
    const auto slash = path.find('/', position);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    const auto piece = path.substr(position, end - position);
    const bool leading_dot = position == 0 && piece == ".";
    position = end == path.size() ? end : end + 1;
    if (!piece.empty() && (piece != "." || leading_dot)) return piece;
  }
  return std::nullopt;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool same_folder_name(std::string_view left, std::string_view right) {
  if (left.size() == right.size() && equals_ignoring_ascii_case(left, right)) return true;
  return !(is_ascii(left) && is_ascii(right)) && to_unicode_lower(left) == to_unicode_lower(right);
}

// Where the components after the root that name a home folder end in an absolute path: after the
// user's own home folder, or after /home/NAME or /Users/NAME, the home folders of either platform
// (another user's, or those on a disk from another computer); just past the root when there are
// none. A home folder is named after its user, never after a plug-in's maker, so an account name
// is no evidence. Folder names are compared ignoring case, as an extra folder is walked in lower
// case.
std::size_t after_home_folder(std::string_view path, std::string_view home_folder) {
  if (home_folder.starts_with('/')) {
    std::size_t home_position = 1;
    std::size_t path_position = 1;
    bool matched = false;
    while (const auto home_component = next_component(home_folder, home_position)) {
      const auto path_component = next_component(path, path_position);
      matched = path_component && same_folder_name(*path_component, *home_component);
      if (!matched) break;
    }
    if (matched) return path_position;
  }
  std::size_t position = 1;
  const auto first = next_component(path, position);
  if (first && (equals_ignoring_ascii_case(*first, "home") || equals_ignoring_ascii_case(*first, "users")) &&
      next_component(path, position)) {
    return position;
  }
  return 1;
}

bool mentions_landr(std::string_view name, std::string_view path_text) {
  constexpr std::string_view name_start = "landr ";
  if (equals_ignoring_ascii_case(name.substr(0, name_start.size()), name_start)) return true;
  const auto lower_path = to_ascii_lower(path_text);
  return lower_path.find("/landr/") != std::string::npos || lower_path.find("\\landr\\") != std::string::npos;
}

}  // namespace

std::optional<std::string> install_path_name(std::string_view path_text, std::string_view home_folder) {
  const auto parent = parent_of(path_text);
  std::optional<std::string_view> kept;
  std::size_t position = 0;
  if (parent.starts_with('/')) {
    kept = parent.substr(0, 1);  // the root counts as the component "/"
    position = after_home_folder(parent, home_folder);
  }
  while (const auto component = next_component(parent, position)) {
    const auto trimmed = trim_whitespace(*component);
    if (trimmed.empty() || is_generic_folder_name(trimmed) || is_drive_letter(trimmed)) continue;
    kept = trimmed;
  }
  if (!kept) return std::nullopt;
  return std::string(*kept);
}

std::vector<VendorEvidence> gather_vendor_evidence(const BundleMetadata& metadata, std::string_view name,
                                                   std::string_view path_text, std::string_view file_name,
                                                   std::string_view home_folder) {
  std::vector<VendorEvidence> evidence;
  const auto add = [&evidence](const std::optional<std::string>& value, std::string_view source,
                               std::uint8_t confidence) {
    if (value && !is_bad_vendor_value(*value)) evidence.push_back({*value, std::string(source), confidence});
  };
  add(mentions_landr(name, path_text) ? std::optional<std::string>("LANDR") : std::nullopt,
      "known_product_line_or_path", 98);
  add(metadata.vendor, "plugin_metadata_vendor", 100);
  add(metadata.domain, "plugin_metadata_url_or_domain", 92);
  add(metadata.bundle_identifier, "bundle_identifier", 90);
  add(install_path_name(path_text, home_folder), "install_path", 70);
  add(std::string(name), "plugin_name", 40);
  add(std::string(file_name), "filename", 40);
  return evidence;
}

}  // namespace rackward
