// The command line: --version, `invoke [--data-dir DIR] NAME [JSON]`, `scans [--data-dir DIR]
// [--json]`, and the window's own options and link.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rackward {

struct CommandLine {
  enum class Mode { window, version, invoke, scans, usage_error };
  Mode mode = Mode::window;
  std::string command;                   // invoke: the command name
  std::optional<std::string> arguments;  // invoke: the JSON text, when given; "-" for standard input
  std::string data_dir;                  // window, invoke, scans: --data-dir DIR; empty for the default
  bool automation = false;               // window: --automation
  bool json = false;                     // scans: --json
  std::string link;                      // window: a rackward: link to hand to the page
  std::string error;                     // usage_error: what was wrong
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace rackward
