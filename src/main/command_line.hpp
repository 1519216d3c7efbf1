// The command line: --version, `invoke [--data-dir DIR] NAME [JSON]`, the library's commands
// (`scans`, `scan`, `diff`, `export`, `import`, each with --help), and the window's own options and
// link.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rackward {

struct CommandLine {
  enum class Mode { window, version, invoke, scans, scan, diff, export_library, import_library, help, usage_error };
  Mode mode = Mode::window;
  std::string command;                   // invoke: the command name
  std::optional<std::string> arguments;  // invoke: the JSON text, when given; "-" for standard input
  std::string data_dir;                  // all but --version: --data-dir DIR; empty for the default
  bool automation = false;               // window: --automation
  bool json = false;                     // scans, diff: --json
  std::string link;                      // window: a rackward: link to hand to the page
  std::vector<std::string> folders;      // scan: each --folder DIR, in order
  std::vector<std::string> scan_ids;     // diff: OLD and NEW, or none
  std::string file;                      // export: --out FILE; import: FILE
  bool all = false;                      // export: --all
  bool without_notes = false;            // export: --without-notes
  bool csv = false;                      // export: --csv
  std::string passphrase_file;           // export, import: --passphrase-file F
  std::string help;                      // help: the text to print
  std::string error;                     // usage_error: what was wrong
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace rackward
