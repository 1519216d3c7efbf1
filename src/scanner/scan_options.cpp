// Decoding of the scan options. A wrongly typed member rejects the whole call: scanning with half
// of what the user asked for would look like success while silently ignoring their folders.
#include "scanner/scan_options.hpp"

#include <string_view>

namespace rackward {
namespace {

Outcome<std::vector<std::string>> decode_path_list(const nlohmann::json& value, std::string_view what) {
  if (!value.is_array()) {
    return Outcome<std::vector<std::string>>::failure(std::string(what) + " must be an array of strings, found " +
                                                      value.type_name());
  }
  std::vector<std::string> paths;
  paths.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) {
      return Outcome<std::vector<std::string>>::failure(
          std::string(what) + " must be an array of strings, found an element of type " + item.type_name());
    }
    // The walk would cut such a path at the NUL yet report it whole.
    if (item.get_ref<const std::string&>().find('\0') != std::string::npos) {
      return Outcome<std::vector<std::string>>::failure(std::string(what) + " element " + std::to_string(paths.size()) +
                                                        " is a path with a NUL character");
    }
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

Outcome<ScanOptions> decode_object(const nlohmann::json& options) {
  ScanOptions decoded;
  if (const auto found = options.find("includePaths"); found != options.end()) {
    auto paths = decode_path_list(*found, "`includePaths`");
    if (!paths.ok()) return Failure{paths.error()};
    decoded.include_paths = std::move(paths).value();
  }
  if (const auto found = options.find("excludePaths"); found != options.end()) {
    auto paths = decode_path_list(*found, "`excludePaths`");
    if (!paths.ok()) return Failure{paths.error()};
    decoded.exclude_paths = std::move(paths).value();
  }
  return decoded;
}

// The array form lists the two members in order: [includePaths] or [includePaths, excludePaths].
Outcome<ScanOptions> decode_array(const nlohmann::json& options) {
  if (options.size() > 2) {
    return Outcome<ScanOptions>::failure("expected at most two arrays, found " + std::to_string(options.size()) +
                                         " elements");
  }
  ScanOptions decoded;
  if (options.size() >= 1) {
    auto paths = decode_path_list(options[0], "element 0 (`includePaths`)");
    if (!paths.ok()) return Failure{paths.error()};
    decoded.include_paths = std::move(paths).value();
  }
  if (options.size() == 2) {
    auto paths = decode_path_list(options[1], "element 1 (`excludePaths`)");
    if (!paths.ok()) return Failure{paths.error()};
    decoded.exclude_paths = std::move(paths).value();
  }
  return decoded;
}

}  // namespace

Outcome<ScanOptions> decode_scan_options(const nlohmann::json& options) {
  if (options.is_null()) return ScanOptions{};
  if (options.is_object()) return decode_object(options);
  if (options.is_array()) return decode_array(options);
  return Outcome<ScanOptions>::failure(
      std::string("expected an object, an array of at most two arrays or null, found ") + options.type_name());
}

}  // namespace rackward
