// The Linux file actions: the desktop Trash, the file manager and the host name.
#include "platform/linux/linux_file_actions.hpp"

#include "platform/linux/linux_machine_name.hpp"
#include "platform/linux/linux_reveal.hpp"
#include "platform/linux/linux_trash.hpp"

namespace rackward {
namespace {

class LinuxFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>& paths) override {
    return TrashReport{move_to_desktop_trash(paths)};
  }
  Outcome<Nothing> reveal(const std::string& path) override { return reveal_in_file_manager(path); }
  MachineIdentity machine_identity() override {
    return {linux_machine_name("/etc/machine-info", "/etc/hostname"), "Linux"};
  }
};

}  // namespace

std::unique_ptr<FileActions> make_linux_file_actions() {
  return std::make_unique<LinuxFileActions>();
}

std::unique_ptr<FileActions> make_native_file_actions() {
  return make_linux_file_actions();
}

}  // namespace rackward
