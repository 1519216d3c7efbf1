// Parses the process arguments into a CommandLine.
#include "main/command_line.hpp"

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
    if (index + 1 >= arguments.size()) {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "--data-dir needs a folder";
      return true;
    }
    folder = arguments[++index];
  } else if (argument.starts_with(std::string(data_dir_option) + "=")) {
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
  while (index < arguments.size() && arguments[index].starts_with("--data-dir")) {
    if (!take_data_dir(arguments, index, line)) return usage_error(usage);
    if (line.mode == CommandLine::Mode::usage_error) return line;
    ++index;
  }
  const auto rest = arguments.size() - index;
  // A command's name never starts like an option, so that a mistyped option is not run as one.
  if (rest < 1 || rest > 2 || arguments[index].starts_with("--")) return usage_error(usage);
  line.command = arguments[index];
  if (rest == 2) line.arguments = arguments[index + 1];
  return line;
}

CommandLine parse_scans(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.mode = CommandLine::Mode::scans;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    if (arguments[index] == "--json") {
      line.json = true;
    } else if (!take_data_dir(arguments, index, line)) {
      return usage_error("usage: rackward scans [--data-dir DIR] [--json]");
    }
    if (line.mode == CommandLine::Mode::usage_error) return line;
  }
  return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (!arguments.empty() && arguments.front() == "--version") {
    line.mode = arguments.size() == 1 ? CommandLine::Mode::version : CommandLine::Mode::usage_error;
    if (arguments.size() != 1) line.error = "--version takes no further arguments";
    return line;
  }
  if (!arguments.empty() && arguments.front() == "invoke") return parse_invoke(arguments);
  if (!arguments.empty() && arguments.front() == "scans") return parse_scans(arguments);
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const auto& argument = arguments[index];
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
