// The vendor rules and the search link.
#include "library_model/library_vendors.hpp"

#include <array>
#include <cstdio>

#include "common/unicode_text.hpp"
#include "library_model/model_values.hpp"

namespace rackward {
namespace {

// Three- to five-character capital codes that is_placeholder_vendor still takes as real; each must
// match exactly, after trimming.
constexpr std::array<std::string_view, 10> real_short_vendors{"LANDR", "UVI", "UJAM", "KORG", "AKAI",
                                                              "ROLI",  "XLN", "HOFA", "MAAT", "MOK"};

// ASCII only: any byte of a multi-byte UTF-8 character fails the test.
bool is_capital_or_digit(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
}

// Letters, digits and - _ . ! ~ * ' ( ) stay; every other byte of the UTF-8 text is escaped.
std::string encode_uri_component(std::string_view text) {
  std::string encoded;
  // Works byte by byte, so a multi-byte character is escaped one byte at a time: "é" (bytes C3 A9)
  // becomes "%C3%A9", a space "%20".
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        std::string_view("-_.!~*'()").find(character) != std::string_view::npos) {
      encoded += character;
    } else {
      // Room for '%', two hex digits and the terminating zero.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      encoded += escape;
    }
  }
  return encoded;
}

}  // namespace

bool is_placeholder_vendor(std::string_view vendor) {
  const auto text = trim_model_whitespace(vendor);
  // "manu" is compared lower-cased, so "Manu" and "MANU" both count; "Unknown vendor" must match
  // exactly after trimming.
  if (text.empty() || text == unknown_vendor || to_unicode_lower(text) == "manu") return true;
  // A capital code is 3 to 5 bytes, all A–Z or 0–9: "ABC" and "X12" are placeholders, "UVI" is
  // listed as real, "AB" is too short and "Abc" has a small letter.
  if (text.size() < 3 || text.size() > 5) return false;
  for (const char character : text) {
    if (!is_capital_or_digit(character)) return false;
  }
  for (const auto real : real_short_vendors) {
    if (text == real) return false;
  }
  return true;
}

std::string display_vendor(const LibraryPlugin& plugin) {
  // Order of preference: manual vendor, scan vendor, vendor domain, then "Unknown vendor".
  if (!plugin.manual_vendor.empty()) return plugin.manual_vendor;
  if (!plugin.vendor.empty()) return plugin.vendor;
  if (!plugin.vendor_domain.empty()) return plugin.vendor_domain;
  return std::string(unknown_vendor);
}

std::string web_search_url(std::string_view search_page, std::string_view vendor, std::string_view name) {
  std::string words;
  // The vendor is neither trimmed nor checked against placeholders, only against "Unknown vendor":
  // vendor "Acme", name "Verb" gives "?q=Acme%20Verb%20plugin".
  if (!vendor.empty() && vendor != unknown_vendor) words += std::string(vendor) + " ";
  if (!name.empty()) words += std::string(name) + " ";
  words += "plugin";
  return std::string(search_page) + "?q=" + encode_uri_component(words);
}

}  // namespace rackward
