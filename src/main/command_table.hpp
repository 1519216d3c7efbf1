// The command table: the commands the page may call, each with its argument decoding.
#pragma once

#include <span>
#include <string_view>

#include "main/argument_reader.hpp"
#include "main/command_context.hpp"
#include "main/dispatch_result.hpp"

namespace rackward {

struct CommandEntry {
  std::string_view name;
  DispatchResult (*run)(ArgumentReader& arguments, CommandContext& context);
};

std::span<const CommandEntry> command_table();

}  // namespace rackward
