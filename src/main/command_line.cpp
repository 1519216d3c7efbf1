// Parses the process arguments into a CommandLine.
#include "main/command_line.hpp"

#include "main/app_link.hpp"

namespace rackward {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (!arguments.empty() && arguments.front() == "--version") {
    line.mode = arguments.size() == 1 ? CommandLine::Mode::version : CommandLine::Mode::usage_error;
    if (arguments.size() != 1) line.error = "--version takes no further arguments";
    return line;
  }
  if (!arguments.empty() && arguments.front() == "invoke") {
    if (arguments.size() < 2 || arguments.size() > 3) {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "usage: rackward invoke NAME [JSON]";
      return line;
    }
    line.mode = CommandLine::Mode::invoke;
    line.command = arguments[1];
    if (arguments.size() == 3) line.arguments = arguments[2];
    return line;
  }
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const auto& argument = arguments[index];
    if (argument == "--automation") {
      line.automation = true;
    } else if (argument == "--data-dir" && index + 1 < arguments.size()) {
      line.data_dir = arguments[++index];
    } else if (argument.rfind("--data-dir=", 0) == 0) {
      line.data_dir = argument.substr(std::string("--data-dir=").size());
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
