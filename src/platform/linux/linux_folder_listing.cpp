// Folder listings through getdents64(2). These are the system calls that opendir(3) and
// readdir(3) make, less one: opendir queries the folder's status and keeps it to itself, so the
// identity would cost a second query of every folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/folder_listing.hpp"

namespace rackward {
namespace {

class OpenFolder {
 public:
  explicit OpenFolder(int descriptor) : descriptor_(descriptor) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

std::optional<FolderListing> list_folder(const std::string& folder) {
  // The flags opendir uses: a folder only, and no waiting on a device that is slow to open.
  const OpenFolder opened(::open(folder.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
  if (opened.descriptor() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(opened.descriptor(), &status) != 0) return std::nullopt;
  FolderListing result{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}, {}, {}};
  alignas(dirent64) std::array<char, 32768> buffer;
  while (true) {
    const auto count = ::getdents64(opened.descriptor(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
      offset += entry->d_reclen;
      // readdir passes over entries of deleted files, which some file systems leave with inode 0.
      if (entry->d_ino == 0) continue;
      const std::string_view name(entry->d_name, ::strnlen(entry->d_name, entry->d_reclen));
      if (name == "." || name == "..") continue;
      result.entries.push_back({result.names.size(), name.size(), entry->d_type});
      result.names += name;
    }
  }
  return result;
}

}  // namespace rackward
