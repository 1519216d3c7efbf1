// Examining a recognised path: one status query, or none when the walk listed the bundle for
// another format; or the opening of the shared object or the listing of the folder that the
// form's check needs anyway, which give the identity too.
#include "scanner/plugin_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>

#include "common/file_descriptor.hpp"
#include "scanner/folder_walk.hpp"
#include "scanner/shared_object_exports.hpp"

namespace rackward {
namespace {

FolderIdentity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FolderIdentity> identity_at(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

class FileBytes final : public ByteReader {
 public:
  explicit FileBytes(int descriptor) : descriptor_(descriptor) {}

  bool read_at(std::uint64_t offset, std::span<char> into) const override {
    std::size_t done = 0;
    while (done < into.size()) {
      const auto position = offset + done;
      if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
      const auto count = ::pread(descriptor_, into.data() + done, into.size() - done, static_cast<off_t>(position));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      done += static_cast<std::size_t>(count);
    }
    return true;
  }

 private:
  int descriptor_;
};

// Opened without blocking, as a named pipe may lie where a shared object is expected.
PluginFile examine_shared_object(const std::string& path) {
  const FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!opened.is_open()) return {true, identity_at(path)};
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0) return {true, std::nullopt};
  if (!S_ISREG(status.st_mode)) return {true, identity_of(status)};
  const FileBytes bytes(opened.get());
  return {find_vst_entry_point(bytes) != VstEntryPoint::missing, identity_of(status)};
}

PluginFile examine_folder_with_shared_object(const std::string& path) {
  const auto listing = list_folder(path);
  if (!listing) return {false, std::nullopt};
  const bool holds_shared_object =
      std::any_of(listing->entries.begin(), listing->entries.end(), [&](const FolderEntry& entry) {
        return entry.type != DT_DIR && path_has_extension(listing->name_of(entry), ".so");
      });
  return {holds_shared_object, listing->identity};
}

}  // namespace

PluginFile examine_plugin_file(const std::string& path, const PluginFormat& format, const BundleListings* bundle) {
  switch (format.contents) {
    case PluginContents::vst_entry_point:
      return examine_shared_object(path);
    case PluginContents::shared_object_inside:
      return examine_folder_with_shared_object(path);
    case PluginContents::anything:
      break;
  }
  if (bundle != nullptr && bundle->bundle_folder) return {true, bundle->bundle_folder->identity};
  return {true, identity_at(path)};
}

}  // namespace rackward
