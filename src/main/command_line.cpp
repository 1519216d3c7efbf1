// Parses the process arguments into a CommandLine.
#include "main/command_line.hpp"

#include <algorithm>
#include <string_view>

#include "main/app_link.hpp"

namespace rackward {
namespace {

constexpr std::string_view data_dir_option = "--data-dir";

// Takes --data-dir DIR or --data-dir=DIR at index, moving index past it. False when the argument
// is not that option; a missing or empty DIR is a usage error.
bool take_data_dir(const std::vector<std::string>& arguments, std::size_t& index, CommandLine& line) {
  const auto& argument = arguments[index];
  std::string folder;
  if (argument == data_dir_option) {
    // "--data-dir" as the last argument has no folder to take. Returning true with the mode set to
    // usage_error tells the caller that the argument was this option and that parsing must stop.
    if (index + 1 >= arguments.size()) {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "--data-dir needs a folder";
      return true;
    }
    // The next argument is taken as the folder whatever it looks like. index now points at that
    // folder, so the caller's own increment moves past both arguments.
    folder = arguments[++index];
  } else if (argument.starts_with(std::string(data_dir_option) + "=")) {
    // "--data-dir=/tmp/r" leaves "/tmp/r". "--data-dir=" leaves an empty folder, which is refused
    // below.
    folder = argument.substr(data_dir_option.size() + 1);
  } else {
    return false;
  }
  if (folder.empty()) {
    line.mode = CommandLine::Mode::usage_error;
    line.error = "--data-dir needs a folder";
    return true;
  }
  line.data_dir = folder;
  return true;
}

// Starts from a fresh CommandLine, so anything parsed before the error, such as a data folder, is
// dropped.
CommandLine usage_error(std::string error) {
  CommandLine line;
  line.mode = CommandLine::Mode::usage_error;
  line.error = std::move(error);
  return line;
}

CommandLine parse_invoke(const std::vector<std::string>& arguments) {
  constexpr const char* usage = "usage: rackward invoke [--data-dir DIR] NAME [JSON]";
  CommandLine line;
  line.mode = CommandLine::Mode::invoke;
  std::size_t index = 1;
  // Index 0 is "invoke" itself, and only leading --data-dir options are read here. For ["invoke",
  // "--data-dir", "/d", "scan_plugins", "{}"] this consumes indices 1 and 2 and leaves
  // "scan_plugins" and "{}". "--data-directory" starts the same way, but take_data_dir refuses it,
  // which makes it a usage error.
  while (index < arguments.size() && arguments[index].starts_with("--data-dir")) {
    if (!take_data_dir(arguments, index, line)) return usage_error(usage);
    if (line.mode == CommandLine::Mode::usage_error) return line;
    ++index;
  }
  // rest counts NAME and the optional JSON, so zero, or three or more, is a usage error.
  const auto rest = arguments.size() - index;
  // A command's name never starts like an option, so that a mistyped option is not run as one.
  if (rest < 1 || rest > 2 || arguments[index].starts_with("--")) return usage_error(usage);
  line.command = arguments[index];
  if (rest == 2) line.arguments = arguments[index + 1];
  return line;
}

// One of the library's commands: its usage, what --help says, and its options.
struct LibraryCommand {
  std::string_view name;
  CommandLine::Mode mode;
  std::string_view usage;
  std::string_view description;
  std::vector<std::string_view> flags;   // options without a value
  std::vector<std::string_view> valued;  // options with a value: --name VALUE or --name=VALUE
  // The most plain arguments the command takes: 0 for scans, scan and export, 2 for diff and 1 for
  // import. One more is a usage error.
  std::size_t most_positionals = 0;
};

// Built once, on first use. parse_command_line matches the first process argument against each
// name.
const std::vector<LibraryCommand>& library_commands() {
  static const std::vector<LibraryCommand> commands{
      {"scans",
       CommandLine::Mode::scans,
       "rackward scans [--data-dir DIR] [--json]",
       "Lists the scans stored in the data folder: time, computer, platform, plug-in count and whether\n"
       "the scan is of this computer, as a table or as JSON. Changes nothing.",
       {"--json"},
       {},
       0},
      {"scan",
       CommandLine::Mode::scan,
       "rackward scan [--data-dir DIR] [--folder DIR]...",
       "Scans the default plug-in folders and every --folder given, and stores the scan in the data\n"
       "folder as the window does: at the head of the history, which keeps 50 scans, and active.\n"
       "Prints \"Scan complete. N plugins found.\"; on a terminal, progress goes to standard error.",
       {},
       {"--folder"},
       0},
      {"diff",
       CommandLine::Mode::diff,
       "rackward diff [--data-dir DIR] [OLD NEW] [--json]",
       "Shows what changed from scan OLD to scan NEW (scan ids, as `rackward scans --json` lists\n"
       "them): plug-ins added, removed and with another version, by vendor. Without ids it compares\n"
       "the newest two scans of this computer.",
       {"--json"},
       {},
       2},
      {"export",
       CommandLine::Mode::export_library,
       "rackward export [--data-dir DIR] --out FILE [--all] [--without-notes] [--passphrase-file F] [--csv]",
       "Writes the active scan (--all: the whole history), its vendor edits and the reinstall notes\n"
       "to a library file. The notes are sealed under a passphrase: the first line of F, or typed\n"
       "twice on the terminal; --without-notes leaves them out. --csv writes the active library as\n"
       "CSV instead (name, vendor, formats, versions, paths, installed here, package).",
       {"--all", "--without-notes", "--csv"},
       {"--out", "--passphrase-file"},
       0},
      {"import",
       CommandLine::Mode::import_library,
       "rackward import [--data-dir DIR] FILE [--passphrase-file F]",
       "Adds a library file's scans to the history and merges its notes (the later change wins).\n"
       "The passphrase of its notes is the first line of F, or typed on the terminal. A file that\n"
       "cannot be read whole, or a wrong passphrase, changes nothing.",
       {},
       {"--passphrase-file"},
       1},
  };
  return commands;
}

bool contains(const std::vector<std::string_view>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A flag reaches here only after it was found in the command's own flags, so --all is only ever
// set for export. Repeating a flag changes nothing.
void set_flag(CommandLine& line, std::string_view flag) {
  if (flag == "--json") line.json = true;
  if (flag == "--all") line.all = true;
  if (flag == "--without-notes") line.without_notes = true;
  if (flag == "--csv") line.csv = true;
}

// Each --folder is appended in order. A repeated --out or --passphrase-file keeps the last value.
void set_value(CommandLine& line, std::string_view option, std::string value) {
  if (option == "--folder") line.folders.push_back(std::move(value));
  if (option == "--out") line.file = std::move(value);
  if (option == "--passphrase-file") line.passphrase_file = std::move(value);
}

CommandLine parse_library_command(const LibraryCommand& command, const std::vector<std::string>& arguments) {
  const auto usage = "usage: " + std::string(command.usage);
  CommandLine line;
  line.mode = command.mode;
  std::vector<std::string> positionals;
  // Index 0 is the command name. Arguments are handled left to right and the first problem
  // returns, so --help wins only when it comes before any bad argument. "scans --bogus --help" is
  // a usage error; "scans --help --bogus" prints the help.
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const auto& argument = arguments[index];
    if (argument == "--help") {
      CommandLine help;
      help.mode = CommandLine::Mode::help;
      help.help = usage + "\n\n" + std::string(command.description) + "\n";
      return help;
    }
    // Tried before flags and valued options, so --data-dir is accepted in any position for every
    // library command.
    if (take_data_dir(arguments, index, line)) {
      if (line.mode == CommandLine::Mode::usage_error) return line;
      continue;
    }
    // Flags match whole arguments only. "--json=1" is not a flag, and because no valued option is
    // named --json, it ends as a usage error below.
    if (contains(command.flags, argument)) {
      set_flag(line, argument);
      continue;
    }
    // option is the text before the first '=', or the whole argument when there is none.
    // "--out=/tmp/lib" gives option "--out" and value "/tmp/lib".
    const auto equals = argument.find('=');
    const auto option = std::string_view(argument).substr(0, equals);
    if (argument.starts_with("--") && contains(command.valued, option)) {
      std::string value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (index + 1 < arguments.size()) {
        value = arguments[++index];
      }
      if (value.empty()) return usage_error(std::string(option) + " needs a value");
      set_value(line, option, std::move(value));
      continue;
    }
    // A name that starts like an option is a mistyped option, not a scan id or a file.
    if (argument.starts_with("-") || positionals.size() == command.most_positionals) return usage_error(usage);
    positionals.push_back(argument);
  }
  // diff takes no ids or exactly two. A single id is refused because it has nothing to pair with.
  if (command.mode == CommandLine::Mode::diff) {
    if (positionals.size() == 1) return usage_error(usage);
    line.scan_ids = std::move(positionals);
  }
  if (command.mode == CommandLine::Mode::import_library) {
    if (positionals.size() != 1) return usage_error(usage);
    line.file = std::move(positionals.front());
  }
  // export needs --out. --csv excludes the options that concern the notes and the history.
  if (command.mode == CommandLine::Mode::export_library) {
    if (line.file.empty()) return usage_error(usage);
    if (line.csv && (line.all || line.without_notes || !line.passphrase_file.empty())) {
      return usage_error(
          "--csv writes the active library alone, without notes: it takes no --all, "
          "--without-notes or --passphrase-file");
    }
    if (line.without_notes && !line.passphrase_file.empty()) {
      return usage_error("--without-notes and --passphrase-file exclude each other");
    }
  }
  return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  // --version is recognised only as the first argument and must stand alone, so "--version --json"
  // is a usage error.
  if (!arguments.empty() && arguments.front() == "--version") {
    line.mode = arguments.size() == 1 ? CommandLine::Mode::version : CommandLine::Mode::usage_error;
    if (arguments.size() != 1) line.error = "--version takes no further arguments";
    return line;
  }
  // Subcommands are chosen by the first argument alone. Anything else is parsed as the window's
  // options, so an empty argument list gives window mode with every default.
  if (!arguments.empty() && arguments.front() == "invoke") return parse_invoke(arguments);
  for (const auto& command : library_commands()) {
    if (!arguments.empty() && arguments.front() == command.name) return parse_library_command(command, arguments);
  }
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const auto& argument = arguments[index];
    // take_data_dir moves index past a separate folder argument, and the loop's increment then
    // moves on to the next one.
    if (take_data_dir(arguments, index, line)) {
      if (line.mode == CommandLine::Mode::usage_error) return line;
    } else if (argument == "--automation") {
      line.automation = true;
    } else if (is_app_link(argument) && line.link.empty()) {
      // The desktop starts `rackward %u` with the link the user opened.
      line.link = argument;
    } else if (is_app_link(argument)) {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "only one link can be opened at a time";
      return line;
    } else {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "unknown argument: " + argument;
      return line;
    }
  }
  return line;
}

}  // namespace rackward
