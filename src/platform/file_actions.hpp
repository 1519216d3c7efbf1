// FileActions: what the operating system does for the file commands (Trash, reveal, computer name).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

// What a platform's move to the Trash reports when it ran: the system's own description of the
// moves it could not make, empty when it reported none.
struct TrashReport {
  std::string reason;
};

struct MachineIdentity {
  std::string name;
  std::string platform;
  // This installation's id (actions/machine_id.hpp), which the command adds: the platform forms
  // leave it empty.
  std::string machine_id = {};
  // The Linux distribution's family ("debian"), which says whose packages and package manager
  // apply here; empty on other platforms and when it cannot be told.
  std::string distribution_family = {};
};

class FileActions {
 public:
  FileActions() = default;
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  virtual ~FileActions() = default;

  // Moves every path to the user's Trash. The caller has already checked that each path exists and
  // has a file name that is valid UTF-8, and looks afterwards at what is still there. A failure is
  // the command's whole error text.
  virtual Outcome<TrashReport> move_to_trash(const std::vector<std::string>& paths) = 0;
  // Shows the path in the file manager without waiting for it.
  virtual Outcome<Nothing> reveal(const std::string& path) = 0;
  // Never fails: what cannot be read falls back to the platform's default name.
  virtual MachineIdentity machine_identity() = 0;
};

// The form for the platform this build runs on.
std::unique_ptr<FileActions> make_native_file_actions();

}  // namespace rackward
