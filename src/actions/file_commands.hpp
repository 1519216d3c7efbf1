// The file commands: move a plug-in's files to the Trash, reveal a file, name this computer. The
// checks that do not depend on the platform live here; the platform form does the moving.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "platform/file_actions.hpp"

namespace rackward {

Outcome<Nothing> move_plugins_to_trash(FileActions& file_actions, const std::vector<std::string>& paths);

Outcome<Nothing> reveal_in_finder(FileActions& file_actions, const std::string& path);

MachineIdentity get_machine_identity(FileActions& file_actions);

// The command's answer on the wire: `name`, then `platform`, then `distribution_family`.
void to_json(nlohmann::ordered_json& json, const MachineIdentity& identity);

}  // namespace rackward
