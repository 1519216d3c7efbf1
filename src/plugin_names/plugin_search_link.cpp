// Builds the search link; only the unreserved ASCII characters go into the query unencoded.
#include "plugin_names/plugin_search_link.hpp"

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_unreserved(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_' ||
         character == '~';
}

char upper_hex_digit(unsigned value) {
  return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

std::string percent_encode(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char character : text) {
    if (is_unreserved(character)) {
      encoded += character;
    } else {
      const auto byte = static_cast<unsigned char>(character);
      encoded += '%';
      encoded += upper_hex_digit(byte >> 4U);
      encoded += upper_hex_digit(byte & 0x0FU);
    }
  }
  return encoded;
}

}  // namespace

std::string google_plugin_search_url(std::string_view search_page, std::string_view vendor,
                                     std::string_view plugin_name) {
  const bool vendor_is_known = !is_blank(vendor) && vendor != "Unknown vendor";
  const std::string query = vendor_is_known ? std::string(vendor) + " " + std::string(plugin_name) + " plugin"
                                            : std::string(plugin_name) + " plugin";
  std::string single_spaced;
  for (const auto piece : split_at_whitespace(query)) {
    if (!single_spaced.empty()) single_spaced += ' ';
    single_spaced += piece;
  }
  return std::string(search_page) + "?q=" + percent_encode(single_spaced);
}

}  // namespace rackward
