// Upstream versions.
#include "packages/debian_version.hpp"

#include <algorithm>
#include <array>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_digit(char character) {
  return character >= '0' && character <= '9';
}

// A piece after "+" or "~" that only marks a repacked source: a marker word, then digits and dots.
bool is_repack_marker(std::string_view piece) {
  constexpr std::array<std::string_view, 3> markers{"dfsg", "repack", "ds"};
  const auto lower = to_ascii_lower(piece);
  return std::any_of(markers.begin(), markers.end(), [&lower](std::string_view marker) {
    if (!std::string_view(lower).starts_with(marker)) return false;
    const auto rest = std::string_view(lower).substr(marker.size());
    return std::all_of(rest.begin(), rest.end(),
                       [](char character) { return is_digit(character) || character == '.'; });
  });
}

}  // namespace

std::string upstream_version(std::string_view debian_version) {
  auto version = trim_whitespace(debian_version);
  // An epoch is digits only; a colon after anything else belongs to the version.
  if (const auto colon = version.find(':');
      colon != std::string_view::npos && colon > 0 &&
      std::all_of(version.begin(), version.begin() + static_cast<long>(colon), is_digit)) {
    version.remove_prefix(colon + 1);
  }
  if (const auto hyphen = version.rfind('-'); hyphen != std::string_view::npos) version = version.substr(0, hyphen);

  std::string upstream;
  std::size_t start = 0;
  while (start < version.size()) {
    const auto separator = version.find_first_of("+~", start + 1);
    const auto end = separator == std::string_view::npos ? version.size() : separator;
    const auto piece = version.substr(start, end - start);
    const bool marked = start > 0 && is_repack_marker(piece.substr(1));
    if (!marked) upstream += piece;
    start = end;
  }
  return upstream;
}

}  // namespace rackward
