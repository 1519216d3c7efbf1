// Whole-file reads of the small files the backend reads: bundle metadata, catalogue files and
// system files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rackward {

// Metadata files are a few kilobytes; anything larger is not read at all, so that a huge (or
// sparse) file in a bundle cannot cost the scan its time and memory.
inline constexpr std::size_t metadata_file_size_limit = 1U << 20U;

// The file's bytes, or none when it is missing, not a regular file (a folder, a named pipe, a
// device), larger than the limit or cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file,
                                           std::size_t size_limit = metadata_file_size_limit);
// The same for a path given as text, which spares the scan a path object per metadata file.
std::optional<std::string> read_whole_file(const char* file, std::size_t size_limit = metadata_file_size_limit);

}  // namespace rackward
