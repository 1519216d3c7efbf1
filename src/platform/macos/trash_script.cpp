// Builds the Trash move script. Paths reach the shell only as single-quoted words, so no file
// name, however strange, can become part of a command.
#include "platform/macos/trash_script.hpp"

#include <filesystem>
#include <set>
#include <system_error>

#include "common/file_name.hpp"
#include "common/unicode_text.hpp"

namespace rackward {
namespace {

// Anything at that name, a dangling symbolic link included, makes the name unusable: mv would
// replace it or move into it.
bool is_occupied(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// The Trash lives on a case-insensitive volume as a rule, so names of one call that differ only in
// ASCII case still collide there.
std::string collision_key(std::string_view destination) {
  return to_ascii_lower(destination);
}

}  // namespace

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (const char character : text) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string applescript_string_literal(std::string_view text) {
  std::string literal = "\"";
  for (const char character : text) {
    switch (character) {
      case '\n':
        literal += "\\n";
        break;
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      default:
        literal += character;
    }
  }
  literal += '"';
  return literal;
}

Outcome<std::string> trash_folder_from_home(const char* home) {
  constexpr std::string_view prefix = "Could not find the Trash folder: ";
  if (home == nullptr || *home == '\0') return Outcome<std::string>::failure(std::string(prefix) + "HOME is not set.");
  const std::string_view text(home);
  if (!is_utf8_text(text)) return Outcome<std::string>::failure(std::string(prefix) + "HOME is not valid UTF-8 text.");
  if (text.front() != '/') {
    return Outcome<std::string>::failure(std::string(prefix) + "HOME is not an absolute path: " + std::string(text));
  }
  return std::string(text) + "/.Trash";
}

std::vector<TrashMove> plan_trash_moves(const std::string& trash_folder, const std::vector<std::string>& paths,
                                        std::int64_t seconds_since_epoch) {
  const std::string seconds = std::to_string(seconds_since_epoch < 0 ? 0 : seconds_since_epoch);
  std::set<std::string> taken;
  std::vector<TrashMove> moves;
  moves.reserve(paths.size());
  for (const auto& path : paths) {
    const std::string name = file_name_of(path).value_or("");
    const auto is_free = [&](const std::string& destination) {
      return !is_occupied(destination) && !taken.contains(collision_key(destination));
    };
    std::string destination = trash_folder + "/" + name;
    if (!is_free(destination)) destination = trash_folder + "/" + seconds + " " + name;
    for (int attempt = 2; !is_free(destination); ++attempt) {
      destination = trash_folder + "/" + seconds + "-" + std::to_string(attempt) + " " + name;
    }
    taken.insert(collision_key(destination));
    std::error_code error;
    auto source = std::filesystem::absolute(path, error).string();
    if (error) source = path;
    moves.push_back({std::move(source), std::move(destination)});
  }
  return moves;
}

std::string trash_move_script(const std::string& trash_folder, const std::vector<TrashMove>& moves) {
  std::string script = "set -e\nmkdir -p " + shell_quote(trash_folder) + "\n";
  for (const auto& move : moves) {
    script += "mv " + shell_quote(move.source) + " " + shell_quote(move.destination) + "\n";
  }
  return script;
}

std::string administrator_shell_command(std::string_view script) {
  return "do shell script " + applescript_string_literal(script) + " with administrator privileges";
}

}  // namespace rackward
