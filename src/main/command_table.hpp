// The command table: the commands the page may call, each with its argument decoding.
#pragma once

#include <span>
#include <string_view>

#include "main/argument_reader.hpp"
#include "main/command_context.hpp"
#include "main/dispatch_result.hpp"

namespace rackward {

// How a command uses the file its `path` argument names. The window lets the page name only the
// file the user chose in the desktop's dialog; the terminal names any.
enum class FileArgument { none, written, read };

struct CommandEntry {
  std::string_view name;
  DispatchResult (*run)(ArgumentReader& arguments, CommandContext& context);
  FileArgument file = FileArgument::none;
};

std::span<const CommandEntry> command_table();

// How the command of that name uses its `path` argument; none for an unknown command.
FileArgument file_argument_of(std::string_view command);

}  // namespace rackward
