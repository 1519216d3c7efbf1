// The current time as the application writes times: ISO 8601 in UTC with milliseconds.
#pragma once

#include <chrono>
#include <string>

namespace rackward {

// Such as 2025-03-05T14:07:09.123Z.
std::string utc_time_text(std::chrono::system_clock::time_point time);
// Such as 20250305T140709Z, for file names.
std::string compact_utc_time_text(std::chrono::system_clock::time_point time);

}  // namespace rackward
