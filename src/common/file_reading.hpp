// Whole-file reads of the small files the backend reads: bundle metadata, catalogue files and
// system files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The same read into a buffer the caller keeps, so that reading thousands of files one after the
// other reuses one buffer instead of allocating (and faulting in) a new one for each: the file's
// bytes are the answer's view of the buffer's start, valid until the buffer is used again. The
// buffer only grows. None where read_whole_file gives none. The file's name is taken relative to
// the open folder (AT_FDCWD for the working folder), which spares the system the walk down to that
// folder for each of many files in it.
std::optional<std::string_view> read_whole_file_into(int folder, const char* file, std::string& buffer,
                                                     std::size_t size_limit);

}  // namespace rackward
