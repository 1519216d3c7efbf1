// Whole-file reads of the small files the backend reads: bundle metadata, catalogue files and
// system files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rackward {

// The file's bytes, or none when it is missing, not a regular file (a folder, a named pipe, a
// device) or cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

}  // namespace rackward
