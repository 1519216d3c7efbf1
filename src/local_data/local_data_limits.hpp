// Bounds on what the page may store, so that a page that misbehaves cannot fill the memory or the
// disk through one call. Each is far above what the application itself writes.
#pragma once

#include <cstddef>

namespace rackward {

// A scan of 5,000 plug-ins is about 2 MiB of JSON.
inline constexpr std::size_t longest_scan_record = std::size_t{64} << 20;
// Scans are added 50 at most by this computer, more only through the cloud.
inline constexpr std::size_t most_stored_scans = 10000;
// Ids are ISO times or UUIDs.
inline constexpr std::size_t longest_scan_id = 1024;
inline constexpr std::size_t longest_note_key = 4096;
// A sealed note of the 1 MiB the sealing accepts.
inline constexpr std::size_t longest_note_entry = std::size_t{4} << 20;
inline constexpr std::size_t most_stored_notes = 100000;
inline constexpr std::size_t longest_time_text = 1024;
// The scan settings with their folder lists, a flag, a time.
inline constexpr std::size_t longest_stored_value = std::size_t{1} << 20;
// A cloud sync state: a revision per scan and note, and the other computer's copy of each record
// changed on two computers, a scan among them, which waits for the user's choice.
inline constexpr std::size_t longest_sync_state = std::size_t{64} << 20;
inline constexpr std::size_t longest_plan_cache_key = 4096;
inline constexpr std::size_t longest_rebuild_plan = std::size_t{4} << 20;
// Plans are kept without limit; an import brings at most this many at once.
inline constexpr std::size_t most_imported_plans = 100000;

}  // namespace rackward
