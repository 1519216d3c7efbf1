// Writing through a temporary file and a rename; reading with fstat's size as the bound.
#include "common/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "common/file_descriptor.hpp"

namespace rackward {
namespace {

std::string reason(int error) {
  return std::strerror(error);
}

// Writes every byte, going on after short writes and interruptions.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string random_suffix() {
  std::random_device device;
  constexpr std::string_view digits = "0123456789abcdef";
  std::string suffix;
  for (int index = 0; index < 12; ++index) suffix += digits[device() % digits.size()];
  return suffix;
}

}  // namespace

Outcome<Nothing> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  using Result = Outcome<Nothing>;
  const auto could_not = [&path](const std::string& why) {
    return Result::failure("Could not write " + path.string() + ": " + why + ".");
  };
  if (path.filename().empty()) return could_not("it names no file");
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (S_ISLNK(existing.st_mode)) return could_not("it is a symbolic link, and Rackward does not write through links");
    if (!S_ISREG(existing.st_mode)) return could_not("something other than a file is in its place");
  } else if (errno != ENOENT) {
    return could_not(reason(errno));
  }

  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temporary;
  FileDescriptor file;
  for (int attempt = 0; attempt < 16 && !file.is_open(); ++attempt) {
    temporary = folder / ("." + path.filename().string() + "." + random_suffix() + ".part");
    file.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.is_open() && errno != EEXIST) return could_not(reason(errno));
  }
  if (!file.is_open()) return could_not("no temporary name was free beside it");
  const auto abandon = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    return could_not(why);
  };
  if (!write_all(file.get(), bytes)) return abandon(reason(errno));
  if (::fsync(file.get()) != 0) return abandon(reason(errno));
  file.close();
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(reason(errno));
  // The rename itself lasts only once the folder is on the disk too.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.is_open()) ::fsync(directory.get());
  return Nothing{};
}

Outcome<std::string> read_bounded_file(const std::filesystem::path& path, std::size_t most_bytes) {
  using Result = Outcome<std::string>;
  const auto could_not = [&path](const std::string& why) {
    return Result::failure("Could not read " + path.string() + ": " + why + ".");
  };
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) return could_not(reason(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return could_not(reason(errno));
  if (!S_ISREG(status.st_mode)) return could_not("it is not a file");
  if (static_cast<std::size_t>(status.st_size) > most_bytes) {
    return could_not("it is larger than " + std::to_string(most_bytes >> 20) + " MB");
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
  while (done < bytes.size()) {
    const auto read = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return could_not(reason(errno));
    if (read == 0) break;
    done += static_cast<std::size_t>(read);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace rackward
