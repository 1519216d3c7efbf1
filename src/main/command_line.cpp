// Parses the process arguments into a CommandLine.
#include "main/command_line.hpp"

#include <string_view>

#include "main/app_link.hpp"

namespace rackward {
namespace {

constexpr std::string_view data_dir_option = "--data-dir";
constexpr std::string_view data_dir_prefix = "--data-dir=";

// Reads --data-dir DIR or --data-dir=DIR at index; the number of arguments it took, 0 when none.
std::size_t read_data_dir(const std::vector<std::string>& arguments, std::size_t index, std::string& data_dir) {
  const auto& argument = arguments[index];
  if (argument == data_dir_option && index + 1 < arguments.size()) {
    data_dir = arguments[index + 1];
    return 2;
  }
  if (argument.starts_with(data_dir_prefix)) {
    data_dir = argument.substr(data_dir_prefix.size());
    return 1;
  }
  return 0;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (!arguments.empty() && arguments.front() == "--version") {
    line.mode = arguments.size() == 1 ? CommandLine::Mode::version : CommandLine::Mode::usage_error;
    if (arguments.size() != 1) line.error = "--version takes no further arguments";
    return line;
  }
  if (!arguments.empty() && arguments.front() == "invoke") {
    // The data folder comes first, so that a command's name or JSON can never be taken for it.
    const auto first = arguments.size() > 1 ? 1 + read_data_dir(arguments, 1, line.data_dir) : 1;
    const auto rest = arguments.size() - first;
    if (rest < 1 || rest > 2 || arguments[first].starts_with("--")) {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "usage: rackward invoke [--data-dir DIR] NAME [JSON]";
      return line;
    }
    line.mode = CommandLine::Mode::invoke;
    line.command = arguments[first];
    if (rest == 2) line.arguments = arguments[first + 1];
    return line;
  }
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const auto& argument = arguments[index];
    const auto taken = read_data_dir(arguments, index, line.data_dir);
    if (taken > 0) {
      index += taken - 1;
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
