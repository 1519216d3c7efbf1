// The commands. Each row decodes its arguments in the documented order, then calls the
// subsystem's plain function; nothing below a row sees JSON arguments.
#include "main/command_table.hpp"

#include <array>
#include <string>

#include "actions/file_commands.hpp"
#include "notes/note_value_commands.hpp"
#include "packages/system_package_database.hpp"
#include "platform/plugin_folders.hpp"
#include "rebuild/rebuild_assistant.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_alias_refresh.hpp"

namespace rackward {
namespace {

// Notes are short; these bounds only keep a hostile call from taking the memory.
constexpr std::size_t most_note_values = 100000;
constexpr std::size_t longest_note_value = 1 << 20;

constexpr std::array<CommandEntry, 8> commands{{
    {"scan_plugins",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto options_value = arguments.optional_value("options");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto options = decode_scan_options(*options_value);
       if (!options.ok()) {
         arguments.reject("options", options.error());
         return DispatchResult::rejected_with(arguments.rejection());
       }
       const auto packages = system_package_database();
       return DispatchResult::resolved_with_text(
           plugins_to_json_text(scan_plugins(options.value(), native_plugin_folders(), context.vendor_catalogue,
                                             context.services.search_url, *packages)));
     }},
    {"reveal_in_finder",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto path = arguments.path("path");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(reveal_in_finder(context.file_actions, *path));
     }},
    {"get_machine_identity",
     [](ArgumentReader&, CommandContext& context) {
       return DispatchResult::resolved_with_ordered(get_machine_identity(context.file_actions));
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
    {"protect_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto values = arguments.string_map("values", most_note_values, longest_note_value);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(protect_note_values(context.note_keys, *values));
     }},
    {"unprotect_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto values = arguments.string_map("values", most_note_values, longest_note_value);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto opened = unprotect_note_values(context.note_keys, *values);
       if (!opened.ok()) return DispatchResult::failed_with(opened.error());
       auto result = nlohmann::json::object();
       for (const auto& [note_key, text] : opened.value()) {
         result[note_key] = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
       }
       return DispatchResult::resolved_with(std::move(result));
     }},
}};

}  // namespace

std::span<const CommandEntry> command_table() {
  return commands;
}

}  // namespace rackward
