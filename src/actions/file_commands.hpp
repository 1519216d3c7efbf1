// The file commands: move a plug-in's files to the Trash, reveal a file, name this computer. The
// checks that do not depend on the platform live here; the platform form does the moving.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "platform/file_actions.hpp"

namespace rackward {

Outcome<Nothing> move_plugins_to_trash(FileActions& file_actions, const std::vector<std::string>& paths);

Outcome<Nothing> reveal_in_finder(FileActions& file_actions, const std::string& path);

// The platform's name for this computer, with the machine id kept in data_folder (empty when that
// cannot be kept). Never fails.
MachineIdentity get_machine_identity(FileActions& file_actions, const std::filesystem::path& data_folder);

// The command's answer on the wire: `name`, `platform`, `machineId`, then `distribution_family`.
nlohmann::ordered_json machine_identity_json(const MachineIdentity& identity);

}  // namespace rackward
