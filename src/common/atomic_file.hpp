// Files that the user names (a library file, a CSV export): written whole or not at all, never
// through a link in the named place, and read with a bound on their size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/outcome.hpp"

namespace rackward {

// Writes the bytes to a new file beside path (its own name, created exclusively), flushes them to
// the disk, renames it over path and flushes the folder, so that path holds either what it held
// before or all of the bytes. A symbolic link or anything other than a regular file at path is
// refused rather than replaced or followed. The failure is a sentence naming path.
Outcome<Nothing> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The bytes of a regular file of at most most_bytes; the failure is a sentence naming path.
Outcome<std::string> read_bounded_file(const std::filesystem::path& path, std::size_t most_bytes);

}  // namespace rackward
