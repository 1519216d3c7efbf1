// The six commands. Each row decodes its arguments in the documented order, then calls the
// subsystem's plain function; nothing below a row sees JSON arguments.
#include "main/command_table.hpp"

#include <array>
#include <string>

#include "actions/file_commands.hpp"
#include "platform/plugin_folders.hpp"
#include "rebuild/rebuild_assistant.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_alias_refresh.hpp"

namespace rackward {
namespace {

constexpr std::array<CommandEntry, 6> commands{{
    {"scan_plugins",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto options_value = arguments.optional_value("options");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto options = decode_scan_options(*options_value);
       if (!options.ok()) {
         arguments.reject("options", options.error());
         return DispatchResult::rejected_with(arguments.rejection());
       }
       return DispatchResult::resolved_with_ordered(plugins_to_json(scan_plugins(
           options.value(), native_plugin_folders(), context.vendor_catalogue, context.services.search_url)));
     }},
    {"reveal_in_finder",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto path = arguments.path("path");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(reveal_in_finder(context.file_actions, *path));
     }},
    {"get_machine_identity",
     [](ArgumentReader&, CommandContext& context) {
       return DispatchResult::resolved_with(get_machine_identity(context.file_actions));
     }},
    {"move_plugins_to_trash",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto paths = arguments.path_list("paths");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(move_plugins_to_trash(context.file_actions, *paths));
     }},
    {"get_rebuild_instructions",
     [](ArgumentReader& arguments, CommandContext& context) {
       auto plugin_name = arguments.string("pluginName");
       auto vendor = arguments.string("vendor");
       auto platform = arguments.string("platform");
       auto version = arguments.string("version");
       auto formats = arguments.string_list("formats");
       auto saved_url = arguments.string("savedUrl");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const RebuildRequest request{std::move(*plugin_name), std::move(*vendor),  std::move(*platform),
                                    std::move(*version),     std::move(*formats), std::move(*saved_url)};
       const RebuildAssistantSettings settings{context.services.site_url, context.services.assistant_key,
                                               context.services.search_url};
       auto plan = get_rebuild_instructions(request, settings);
       if (!plan.ok()) return DispatchResult::failed_with(plan.error());
       return DispatchResult::resolved_with_ordered(std::move(plan).value());
     }},
    {"refresh_vendor_alias_cache",
     [](ArgumentReader&, CommandContext& context) {
       return answer(
           refresh_vendor_alias_cache(VendorAliasRefreshSettings{context.services.site_url}, context.progress));
     }},
}};

}  // namespace

std::span<const CommandEntry> command_table() {
  return commands;
}

}  // namespace rackward
