// The page's values in the local database, each under the storage key the page gives it: the scan
// settings, the one-time flags, the time of the last cloud sync, and the notes' and scans' cloud
// sync states.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

// The keys the page may write one by one. The active scan id is written with the history.
inline constexpr std::array<std::string_view, 6> page_value_keys{
    "rackward-scan-options",
    "rackward-backup-prompt-dismissed",
    "rackward-first-scan-education-dismissed",
    "rackward-last-sync-at",
    "rackward-note-sync",
    "rackward-scan-sync",
};

bool is_page_value_key(std::string_view key);

// The longest text the page may store under a key of page_value_keys.
std::size_t longest_value_of(std::string_view key);

// {key: text, ...} for the keys that hold a value.
Outcome<std::string> read_stored_values(LocalDataStore& store);

// value: none removes the key.
Outcome<Nothing> write_stored_value(LocalDataStore& store, std::string_view key,
                                    const std::optional<std::string>& value);

}  // namespace rackward
