// GIO writes the item into files/ of the home Trash (or of the volume's own Trash) together with
// its .trashinfo record of where it came from and when.
#include "platform/linux/linux_trash.hpp"

#include "platform/linux/glib_handles.hpp"

namespace rackward {

std::string move_to_desktop_trash(const std::vector<std::string>& paths) {
  std::string reasons;
  for (const auto& path : paths) {
    const FileHandle file(g_file_new_for_path(path.c_str()));
    GError* error = nullptr;
    g_file_trash(file.get(), nullptr, &error);
    const ErrorHandle failure(error);
    // The reason says what the Trash could not do, for instance on a file system without one.
    if (failure && failure->message != nullptr) {
      if (!reasons.empty()) reasons += "; ";
      reasons += failure->message;
    }
  }
  return reasons;
}

}  // namespace rackward
