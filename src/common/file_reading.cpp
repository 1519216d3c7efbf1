// Whole-file reads. The file is open only for the length of the read.
#include "common/file_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "common/file_descriptor.hpp"

namespace rackward {

std::optional<std::string> read_whole_file(const std::filesystem::path& file, std::size_t size_limit) {
  return read_whole_file(file.c_str(), size_limit);
}

std::optional<std::string> read_whole_file(const char* file, std::size_t size_limit) {
  // Opened without blocking and read only when it is a regular file: a bundle may hold a named
  // pipe or a link to a device under a metadata file's name, and the scan must still end.
  const FileDescriptor opened(::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!opened.is_open()) return std::nullopt;
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > size_limit) return std::nullopt;
  // A regular file reads short only at its end, so a read that brings the whole measured size and
  // no more ends the loop without one more read to meet the end; a file that grew since it was
  // measured is read on to its real end.
  const auto measured = static_cast<std::size_t>(status.st_size);
  std::string bytes;
  bytes.reserve(measured + 1);
  char buffer[16384];
  while (true) {
    const auto wanted = bytes.size() < measured ? std::min(sizeof buffer, measured + 1 - bytes.size()) : sizeof buffer;
    const auto count = ::read(opened.get(), buffer, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
    // The file may have grown since it was measured.
    if (bytes.size() > size_limit) return std::nullopt;
    if (bytes.size() == measured && static_cast<std::size_t>(count) < wanted) break;
  }
  return bytes;
}

std::optional<std::string_view> read_whole_file_into(int folder, const char* file, std::string& buffer,
                                                     std::size_t size_limit) {
  const FileDescriptor opened(::openat(folder, file, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!opened.is_open()) return std::nullopt;
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > size_limit) return std::nullopt;
  // Room for one byte beyond the measured size tells a file that grew since it was measured; a
  // read that brings the measured size and stops short of that byte has met the end.
  const auto measured = static_cast<std::size_t>(status.st_size);
  if (buffer.size() < measured + 1) buffer.resize(measured + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == buffer.size()) {
      if (filled > size_limit) return std::nullopt;
      buffer.resize(std::min(buffer.size() * 2, size_limit + 1));
    }
    const auto wanted = buffer.size() - filled;
    const auto count = ::read(opened.get(), buffer.data() + filled, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
    if (filled == measured && static_cast<std::size_t>(count) < wanted) break;
  }
  if (filled > size_limit) return std::nullopt;
  return std::string_view(buffer.data(), filled);
}

}  // namespace rackward
