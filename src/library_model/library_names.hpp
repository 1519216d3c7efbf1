// Plug-in names as the interface's model reads them, in C++: file names, brand prefixes, hook-style
// bundle names, the name key that identifies a plug-in across its formats and across scans, and
// whether two library plug-ins are the same plug-in. The command line compares and builds scans
// with these, so they follow the window's rules exactly, byte for byte.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library_model/library_records.hpp"

namespace rackward {

// The key of a plug-in without any usable name.
inline constexpr std::string_view unknown_plugin_key = "unknownplugin";

// The last part of a path, without a plug-in extension.
std::string file_name_from_path(std::string_view path);
// Removes brand prefixes such as "Waves:" from the start of a name, in a fixed order; trimmed.
std::string strip_vendor_prefix(std::string_view name);
// "iZOzone12AUHook" becomes "Ozone 12"; any other name is only trimmed.
std::string expand_hook_name(std::string_view name);
// The comparison form of a name: lower-case letters and digits only; may be empty.
std::string name_key(std::string_view name);
// The key under which the scanner's records of one plug-in are merged, from its name and path.
std::string group_key(std::string_view name, std::string_view path);
// Which of two names a merged plug-in keeps: a real name, one without extension, else the shorter.
std::string pick_name(std::string_view kept, std::string_view found);
// The name keys of a plug-in: of its name, then of each path's file name; each once, none empty.
std::vector<std::string> name_keys_of(const LibraryPlugin& plugin);
// Whether two plug-ins are the same: a shared name key, or a key of six or more characters inside
// a key of the other.
bool is_same_plugin(const LibraryPlugin& first, const LibraryPlugin& second);

// The plug-ins of one list that are the same as a given plug-in, found without comparing every
// pair: a key that holds another of six or more characters holds that one's first six characters.
class SamePluginIndex {
 public:
  explicit SamePluginIndex(const std::vector<LibraryPlugin>& plugins);
  // The indexes of the list's plug-ins that are the same as this one, ascending.
  [[nodiscard]] std::vector<std::size_t> matches(const LibraryPlugin& plugin) const;

 private:
  std::map<std::string, std::vector<std::size_t>, std::less<>> owners_;
  std::map<std::string, std::vector<std::string>, std::less<>> by_piece_;
  std::map<std::string, std::vector<std::string>, std::less<>> by_first_piece_;
};

// The length of a text as the interface counts it (UTF-16 code units).
std::size_t interface_length(std::string_view text);

}  // namespace rackward
