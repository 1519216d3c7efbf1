// The Linux file actions: the desktop Trash, the file manager and the host name.
#include "platform/linux/linux_file_actions.hpp"

#include "platform/linux/desktop_services.hpp"
#include "platform/linux/linux_distribution.hpp"
#include "platform/linux/linux_machine_name.hpp"

namespace rackward {
namespace {

class LinuxFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>& paths) override {
    const auto services = desktop_services();
    if (!services.ok())
      return Outcome<TrashReport>::failure("Plugin files were not moved to Trash: " + services.error());
    return TrashReport{services.value()->move_to_trash(paths)};
  }
  Outcome<Nothing> reveal(const std::string& path) override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<Nothing>::failure(services.error());
    return services.value()->reveal(path);
  }
  MachineIdentity machine_identity() override {
    return {.name = linux_machine_name("/etc/machine-info", "/etc/hostname"),
            .platform = "Linux",
            .distribution_family = linux_distribution_family("/etc/os-release", "/usr/lib/os-release")};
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
