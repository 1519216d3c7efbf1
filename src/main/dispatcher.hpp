// The one dispatcher behind every transport: the window's bridge and `rackward invoke`.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "main/command_context.hpp"
#include "main/dispatch_result.hpp"

namespace rackward {

// arguments is null when the caller sent no argument object at all.
DispatchResult dispatch(CommandContext& context, std::string_view command, const nlohmann::json* arguments);

// The same call with the arguments as JSON text, as the command line receives them; text that is
// not JSON, or nests deeper than the JSON depth limit, rejects the call.
DispatchResult dispatch_text(CommandContext& context, std::string_view command, std::string_view arguments_json);

}  // namespace rackward
