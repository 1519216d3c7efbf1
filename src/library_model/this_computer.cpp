// The scans of this computer and the installed test.
#include "library_model/this_computer.hpp"

#include <algorithm>
#include <chrono>

#include "library_model/model_values.hpp"

namespace rackward {
namespace {

// Reads count digits at index into value; false when they are not all there.
bool read_digits(std::string_view text, std::size_t& index, std::size_t count, int& value) {
  if (index + count > text.size()) return false;
  value = 0;
  for (std::size_t offset = 0; offset < count; ++offset) {
    const char digit = text[index + offset];
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  index += count;
  return true;
}

bool take(std::string_view text, std::size_t& index, char expected) {
  if (index >= text.size() || text[index] != expected) return false;
  ++index;
  return true;
}

}  // namespace

// A scan's machine id decides alone only when both the scan's trimmed id and this computer's id
// are non-empty. Otherwise the platform and the normalised machine name must both match. A
// computer whose platform normalises to unknown_platform matches no scan by that route.
bool is_scan_of_this_computer(const ScanRecord& scan, const ThisComputer& computer) {
  const auto scan_id = trim_model_whitespace(scan.machine_id);
  if (!scan_id.empty() && !computer.machine_id.empty()) return scan_id == computer.machine_id;
  const auto platform = normalize_platform(computer.platform);
  return platform != unknown_platform && normalize_platform(scan.platform) == platform &&
         normalize_machine_name(scan.machine_name) == normalize_machine_name(computer.name);
}

// Only a date, or a date followed by T and hh:mm, is accepted. Seconds, a fraction and an offset
// are optional, and no offset counts as UTC. For example, "T10:00+05:30" subtracts 330 minutes, so
// the result is the instant of 04:30 UTC that day.
std::optional<std::int64_t> iso_time_milliseconds(std::string_view text) {
  std::size_t index = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0, offset_minutes = 0;
  if (!read_digits(text, index, 4, year) || !take(text, index, '-') || !read_digits(text, index, 2, month) ||
      !take(text, index, '-') || !read_digits(text, index, 2, day)) {
    return std::nullopt;
  }
  // With nothing after the date, every time field stays 0, so the result is that day's midnight
  // UTC.
  if (index < text.size()) {
    if (!take(text, index, 'T') || !read_digits(text, index, 2, hour) || !take(text, index, ':') ||
        !read_digits(text, index, 2, minute)) {
      return std::nullopt;
    }
    // A fraction is only looked for after seconds, so "T10:00.5" leaves ".5" unread and fails at
    // the end check.
    if (take(text, index, ':')) {
      if (!read_digits(text, index, 2, second)) return std::nullopt;
      if (take(text, index, '.')) {
        std::size_t digits = 0;
        // Digits past the third are consumed but dropped, so ".12345" gives 123 milliseconds,
        // truncated rather than rounded.
        for (; index < text.size() && text[index] >= '0' && text[index] <= '9'; ++index, ++digits) {
          if (digits < 3) milliseconds = milliseconds * 10 + (text[index] - '0');
        }
        if (digits == 0) return std::nullopt;
        // This pads short fractions to milliseconds: ".5" reads as 5 and becomes 500, and ".12"
        // becomes 120.
        for (; digits < 3; ++digits) milliseconds *= 10;
      }
    }
    if (take(text, index, 'Z')) {
      // UTC
    } else if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
      const int sign = text[index++] == '-' ? -1 : 1;
      int offset_hours = 0, offset_rest = 0;
      if (!read_digits(text, index, 2, offset_hours)) return std::nullopt;
      // The colon in an offset is optional, so "+0530" and "+05:30" both give 330 minutes.
      take(text, index, ':');
      if (!read_digits(text, index, 2, offset_rest)) return std::nullopt;
      offset_minutes = sign * (offset_hours * 60 + offset_rest);
    }
    // Any text left after the time or offset rejects the whole value.
    if (index != text.size()) return std::nullopt;
  }
  // The day is checked by date.ok() below, which also rejects days past the month's end. Hour 24
  // passes here and adds a full day at the arithmetic below.
  if (month < 1 || month > 12 || hour > 24 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  // Days become hours and then minutes, and the offset is subtracted in minutes before the whole
  // is scaled to milliseconds. Seconds and milliseconds are added unshifted.
  return ((static_cast<std::int64_t>(days) * 24 + hour) * 60 + minute - offset_minutes) * 60000 +
         static_cast<std::int64_t>(second) * 1000 + milliseconds;
}

std::int64_t scan_instant(const ScanRecord& scan) {
  // An unreadable scannedAt does not fall back to updatedAt; the scan then orders as the epoch,
  // before every readable time after it.
  return iso_time_milliseconds(!scan.scanned_at.empty() ? scan.scanned_at : scan.updated_at).value_or(0);
}

const ScanRecord* latest_local_scan(const std::vector<ScanRecord>& history, const ThisComputer& computer) {
  const ScanRecord* latest = nullptr;
  for (const auto& scan : history) {
    if (!is_scan_of_this_computer(scan, computer)) continue;
    // The strict comparison keeps the earlier history entry on a tie.
    if (latest == nullptr || scan_instant(scan) > scan_instant(*latest)) latest = &scan;
  }
  return latest;
}

std::optional<ScanPair> newest_two_scans_of_this_computer(const std::vector<ScanRecord>& history,
                                                          const ThisComputer& computer) {
  std::vector<const ScanRecord*> mine;
  for (const auto& scan : history) {
    if (is_scan_of_this_computer(scan, computer)) mine.push_back(&scan);
  }
  // The sort is stable and descending, so among equal instants the earlier history entry comes
  // first and counts as newer, as in latest_local_scan. The returned pointers point into history.
  std::stable_sort(mine.begin(), mine.end(), [](const ScanRecord* left, const ScanRecord* right) {
    return scan_instant(*left) > scan_instant(*right);
  });
  if (mine.size() < 2) return std::nullopt;
  return ScanPair{mine[1], mine[0]};
}

// The lambda yields either the newest local scan's plugins inside history or the empty
// no_plugins_. no_plugins_ is declared before in_local_scan_, so it is already constructed when
// the index is built from it.
InstalledTest::InstalledTest(const std::vector<ScanRecord>& history, const ThisComputer& computer,
                             std::set<std::string, std::less<>> existing_paths)
    : existing_paths_(std::move(existing_paths)), in_local_scan_([&]() -> const std::vector<LibraryPlugin>& {
        const auto* scan = latest_local_scan(history, computer);
        return scan != nullptr ? scan->plugins : no_plugins_;
      }()) {}

// A path counts only on an exact string match with existing_paths_. Only when no path matches is
// the newest local scan searched for the same plug-in.
bool InstalledTest::installed(const LibraryPlugin& plugin) const {
  if (std::any_of(plugin.paths.begin(), plugin.paths.end(),
                  [this](const std::string& path) { return existing_paths_.contains(path); })) {
    return true;
  }
  return !in_local_scan_.matches(plugin).empty();
}

}  // namespace rackward
