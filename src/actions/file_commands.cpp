// The file commands around the platform's file actions: every check made before anything moves,
// and the look at what is still there afterwards.
#include "actions/file_commands.hpp"

#include <filesystem>
#include <system_error>

#include "actions/machine_id.hpp"
#include "common/file_name.hpp"
#include "common/unicode_text.hpp"

namespace rackward {
namespace {

// std::filesystem::exists follows symbolic links, so a dangling link counts as absent. An error
// sets the error code and gives false instead of throwing.
bool exists_following_links(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

Outcome<Nothing> move_plugins_to_trash(FileActions& file_actions, const std::vector<std::string>& paths) {
  if (paths.empty()) return Outcome<Nothing>::failure("No plugin paths were provided.");
  // Every path is checked before anything moves, so one missing path refuses the whole batch and
  // leaves all files in place.
  for (const auto& path : paths) {
    if (!exists_following_links(path)) return Outcome<Nothing>::failure("Path does not exist: " + path);
  }
  // A path whose final name cannot be taken, or is not valid UTF-8, likewise refuses the batch
  // before the move.
  for (const auto& path : paths) {
    const auto name = file_name_of(path);
    if (!name || !is_utf8_text(*name)) {
      return Outcome<Nothing>::failure("Could not determine file name for path: " + path);
    }
  }

  const auto moved = file_actions.move_to_trash(paths);
  if (!moved.ok()) return Outcome<Nothing>::failure(moved.error());

  // The platform can report success and still leave files behind, so each path is looked at again;
  // any still present are joined as "a, b".
  std::string still_there;
  for (const auto& path : paths) {
    if (!exists_following_links(path)) continue;
    if (!still_there.empty()) still_there += ", ";
    still_there += path;
  }
  if (still_there.empty()) return Nothing{};
  auto message = "Trash permission may have been denied. These files were not moved: " + still_there;
  // The platform's reason is raw bytes, turned into text before it joins the message.
  if (!moved.value().reason.empty()) message += " (" + text_from_bytes(moved.value().reason) + ")";
  return Outcome<Nothing>::failure(message);
}

Outcome<Nothing> reveal_in_finder(FileActions& file_actions, const std::string& path) {
  return file_actions.reveal(path);
}

MachineIdentity get_machine_identity(FileActions& file_actions, const std::filesystem::path& data_folder) {
  auto identity = file_actions.machine_identity();
  // Overwrites whatever id the platform gave; with an empty data folder the id is empty.
  identity.machine_id = read_or_create_machine_id(data_folder);
  return identity;
}

// ordered_json keeps the members in the order written here.
nlohmann::ordered_json machine_identity_json(const MachineIdentity& identity) {
  return nlohmann::ordered_json{{"name", identity.name},
                                {"platform", identity.platform},
                                {"machineId", identity.machine_id},
                                {"distribution_family", identity.distribution_family}};
}

}  // namespace rackward
