// Plugin: the scanner's record of one plug-in file or bundle, and its JSON form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rackward {

struct Plugin {
  std::string name;
  std::string vendor;
  std::string vendor_domain;
  std::string reinstall_url;
  std::uint8_t vendor_confidence = 0;
  std::vector<std::string> vendor_sources;
  std::string raw_vendor;
  std::string format;
  std::string version;
  std::string path;
  std::string package = {};  // the installed package that owns the plug-in; empty when none does
};

// The records as one compact JSON array, each with its ten members in their fixed order (the
// interface and saved scans rely on that order), then `package`. Texts are written as UTF-8 with only the
// characters that JSON requires escaped; a byte sequence that is not UTF-8 becomes U+FFFD.
std::string plugins_to_json_text(const std::vector<Plugin>& plugins);

}  // namespace rackward
