// The library's commands from a terminal, on the same data folder as the window: `scan`, `diff`,
// `export` and `import`. Each answers the process's exit status: 0 done, 1 failed (the reason on
// standard error), 2 a usage error.
#pragma once

#include <ostream>

#include "main/command_context.hpp"
#include "main/command_line.hpp"

namespace rackward {

struct TerminalOutput {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // progress goes to standard error only when it is a terminal
};

int run_scan_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output);
// context.local_data may be opened for reading only: nothing is written.
int run_diff_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output);
// context.local_data may be opened for reading only: nothing is written there.
int run_export_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output);
int run_import_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output);

}  // namespace rackward
