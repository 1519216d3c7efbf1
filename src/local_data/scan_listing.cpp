// Listing the stored scans.
#include "local_data/scan_listing.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// C0 and C1 controls, DEL, and the bidirectional controls that reorder what a terminal shows.
bool steers_terminal(char32_t character) {
  return character < 0x20 || (character >= 0x7f && character <= 0x9f) || (character >= 0x202a && character <= 0x202e) ||
         (character >= 0x2066 && character <= 0x2069) || character == 0x200e || character == 0x200f;
}

// The text with invalid bytes and steering characters replaced, and its width in characters.
std::pair<std::string, std::size_t> shown(std::string_view bytes) {
  const auto text = text_from_bytes(bytes);
  std::string result;
  std::size_t width = 0;
  for (std::size_t index = 0; index < text.size();) {
    const auto lead = static_cast<unsigned char>(text[index]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t character = length == 1 ? lead : static_cast<char32_t>(lead & (0x7fu >> length));
    for (std::size_t next = 1; next < length && index + next < text.size(); ++next) {
      character = (character << 6) | (static_cast<char32_t>(static_cast<unsigned char>(text[index + next])) & 0x3fu);
    }
    if (steers_terminal(character)) {
      result += replacement_character;
    } else {
      result.append(text, index, length);
    }
    ++width;
    index += length;
  }
  return {result, width};
}

}  // namespace

std::string normalize_machine_name(std::string_view name) {
  const auto trimmed = trim_whitespace(name);
  if (trimmed.empty() || trimmed == "This Mac") return "This Computer";
  return std::string(trimmed);
}

std::string normalize_platform(std::string_view platform) {
  const auto trimmed = trim_whitespace(platform);
  if (trimmed.empty()) return "Unknown";
  const auto lower = to_unicode_lower(trimmed);
  if (lower == "macos" || lower == "mac os") return "macOS";
  if (lower == "windows" || lower == "win32") return "Windows";
  if (lower == "linux") return "Linux";
  return std::string(trimmed);
}

bool is_this_computers_scan(const StoredScanSummary& scan, const ComputerIdentity& here) {
  if (!scan.machine_id.empty() && !here.machine_id.empty()) return scan.machine_id == here.machine_id;
  return normalize_machine_name(scan.machine_name) == normalize_machine_name(here.name) &&
         normalize_platform(scan.platform) == normalize_platform(here.platform);
}

std::string scan_listing_text(const std::vector<StoredScanSummary>& scans, const ComputerIdentity& here) {
  using Row = std::array<std::pair<std::string, std::size_t>, 5>;
  std::vector<Row> rows;
  rows.push_back(
      {shown("Scanned at"), shown("Computer"), shown("Platform"), shown("Plug-ins"), shown("This computer")});
  for (const auto& scan : scans) {
    rows.push_back({shown(scan.scanned_at), shown(scan.machine_name), shown(scan.platform),
                    shown(std::to_string(scan.plugin_count)),
                    shown(is_this_computers_scan(scan, here) ? "yes" : "no")});
  }
  std::array<std::size_t, 5> widths{};
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].second);
    }
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
      const auto padding = std::string(widths[column] - row[column].second, ' ');
      // The count lines up on the right, like numbers do.
      if (column == 3) line += padding;
      line += row[column].first;
      if (column != 3 && column + 1 < row.size()) line += padding;
      if (column + 1 < row.size()) line += "  ";
    }
    text += line + "\n";
  }
  return text;
}

std::string scan_listing_json_text(const std::vector<StoredScanSummary>& scans, const ComputerIdentity& here) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& scan : scans) {
    list.push_back({{"id", scan.id},
                    {"scannedAt", scan.scanned_at},
                    {"machineName", scan.machine_name},
                    {"platform", scan.platform},
                    {"machineId", scan.machine_id},
                    {"pluginCount", scan.plugin_count},
                    {"thisComputer", is_this_computers_scan(scan, here)}});
  }
  // Beyond ASCII as escapes, so that the text is safe on a terminal and still exact for a reader of JSON.
  return list.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace rackward
