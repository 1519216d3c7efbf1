// Time texts from the system clock.
#include "local_data/utc_time.hpp"

#include <cstdio>
#include <ctime>

namespace rackward {
namespace {

// The fields start zeroed, and gmtime_r fills them with the UTC calendar fields of the whole
// seconds.
std::tm utc_fields(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::system_clock::to_time_t(time);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fields;
}

}  // namespace

std::string utc_time_text(std::chrono::system_clock::time_point time) {
  const auto fields = utc_fields(time);
  // Before the epoch the remainder is negative. Example: 1 ms before the epoch gives -1, which
  // becomes 999 below.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  // 96 bytes is well above the 24 characters of the full form.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                static_cast<int>(milliseconds < 0 ? milliseconds + 1000 : milliseconds));
  return text;
}

// The same fields without milliseconds or separators.
std::string compact_utc_time_text(std::chrono::system_clock::time_point time) {
  const auto fields = utc_fields(time);
  char text[96];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

}  // namespace rackward
