// Listing the stored scans.
#include "local_data/scan_listing.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "common/terminal_text.hpp"

namespace rackward {
namespace {

// The text made safe for the terminal, and its width in characters.
std::pair<std::string, std::size_t> shown(std::string_view bytes) {
  // terminal_text yields the displayable text and its width in characters; that width, not the
  // byte count, drives the padding below.
  auto shown = terminal_text(bytes);
  return {std::move(shown.text), shown.width};
}

}  // namespace

bool is_this_computers_scan(const StoredScanSummary& scan, const ComputerIdentity& here) {
  // The machine id decides only when both sides have one; a scan with an id, seen from a computer
  // without one, falls back to name and platform.
  if (!scan.machine_id.empty() && !here.machine_id.empty()) return scan.machine_id == here.machine_id;
  return normalize_machine_name(scan.machine_name) == normalize_machine_name(here.name) &&
         normalize_platform(scan.platform) == normalize_platform(here.platform);
}

std::string scan_listing_text(const std::vector<StoredScanSummary>& scans, const ComputerIdentity& here) {
  using Row = std::array<std::pair<std::string, std::size_t>, 5>;
  std::vector<Row> rows;
  // The header row counts towards the widths, so no column is narrower than its title.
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
      // Column 3 is padded on its left so that it aligns to the right; the other columns are
      // padded on their right, except the last, which gets neither padding nor the two-space gap.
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
  // ordered_json keeps the members in the order written. dump(-1, ' ', true, replace) gives
  // compact text with ASCII escapes, and invalid UTF-8 becomes U+FFFD instead of throwing.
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
