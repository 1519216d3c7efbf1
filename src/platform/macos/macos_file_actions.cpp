// The macOS file actions over osascript, open and scutil.
#include "platform/macos/macos_file_actions.hpp"

#include <chrono>
#include <cstdlib>

#include "common/unicode_text.hpp"
#include "platform/macos/child_process.hpp"
#include "platform/macos/trash_script.hpp"

namespace rackward {
namespace {

constexpr const char* default_computer_name = "This Mac";

std::int64_t seconds_since_epoch() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
}

class MacosFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>& paths) override {
    const auto trash_folder = trash_folder_from_home(std::getenv("HOME"));
    if (!trash_folder.ok()) return Outcome<TrashReport>::failure(trash_folder.error());
    const auto moves = plan_trash_moves(trash_folder.value(), paths, seconds_since_epoch());
    const auto command = administrator_shell_command(trash_move_script(trash_folder.value(), moves));

    const auto run = run_to_completion("osascript", {"-e", command});
    if (!run.ok()) return Outcome<TrashReport>::failure("Failed to run osascript: " + run.error());
    if (!run.value().succeeded) {
      return Outcome<TrashReport>::failure("Plugin files were not moved to Trash: " +
                                           text_from_bytes(run.value().standard_error));
    }
    return TrashReport{};
  }

  Outcome<Nothing> reveal(const std::string& path) override { return start_without_waiting("open", {"-R", path}); }

  MachineIdentity machine_identity() override {
    const auto run = run_to_completion("scutil", {"--get", "ComputerName"});
    std::string name;
    if (run.ok() && is_utf8_text(run.value().standard_output)) {
      name = std::string(trim_whitespace(run.value().standard_output));
    }
    return {name.empty() ? default_computer_name : name, "macOS"};
  }
};

}  // namespace

std::unique_ptr<FileActions> make_macos_file_actions() {
  return std::make_unique<MacosFileActions>();
}

}  // namespace rackward
