// Looks a command up in the table and runs it; nothing a command does escapes as an exception.
#include "main/dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "common/json_depth.hpp"
#include "main/command_table.hpp"

namespace rackward {

DispatchResult dispatch(CommandContext& context, std::string_view command, const nlohmann::json* arguments) {
  const auto table = command_table();
  const auto entry =
      std::find_if(table.begin(), table.end(), [&](const CommandEntry& row) { return row.name == command; });
  if (entry == table.end()) {
    return DispatchResult::rejected_with("command " + std::string(command) + " not found");
  }
  ArgumentReader reader(command, arguments);
  try {
    return entry->run(reader, context);
  } catch (const std::exception& error) {
    // Commands answer with values; this only guards the boundary against a fault below it.
    return DispatchResult::failed_with(std::string(command) + " failed unexpectedly: " + error.what());
  }
}

DispatchResult dispatch_text(CommandContext& context, std::string_view command, std::string_view arguments_json) {
  if (arguments_json.empty()) return dispatch(context, command, nullptr);
  if (json_nests_deeper_than(arguments_json)) {
    return DispatchResult::rejected_with("invalid arguments for command `" + std::string(command) +
                                         "`: " + json_depth_fault());
  }
  const auto arguments = nlohmann::json::parse(arguments_json, nullptr, false);
  if (arguments.is_discarded()) {
    return DispatchResult::rejected_with("invalid arguments for command `" + std::string(command) +
                                         "`: not valid JSON");
  }
  return dispatch(context, command, &arguments);
}

}  // namespace rackward
