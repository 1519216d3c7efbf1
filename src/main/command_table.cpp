// The commands. Each row decodes its arguments in the documented order, then calls the
// subsystem's plain function; nothing below a row sees JSON arguments.
#include "main/command_table.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "actions/existing_paths.hpp"
#include "actions/file_commands.hpp"
#include "notes/account_key_commands.hpp"
#include "notes/note_opening_report.hpp"
#include "notes/note_value_commands.hpp"
#include "notes/wiped_text.hpp"
#include "platform/plugin_folders.hpp"
#include "rebuild/rebuild_assistant.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_alias_refresh.hpp"

namespace rackward {
namespace {

// Notes are short; these bounds only keep a hostile call from taking the memory.
constexpr std::size_t most_note_values = 100000;
constexpr std::size_t longest_note_value = 1 << 20;
// A key's text is 44 characters; room for the spaces around a pasted one.
constexpr std::size_t longest_key_text = 256;
// A password that arrives over the bridge; far above what the cloud backend itself accepts.
constexpr std::size_t longest_password = 1024;
// A recovery code is 44 characters with its hyphens; room for spaces.
constexpr std::size_t longest_recovery_code = 256;

// The user id of a cloud account, as the credential store may name it.
std::optional<std::string> user_id_argument(ArgumentReader& arguments) {
  auto user_id = arguments.string("userId");
  if (user_id && !is_account_user_id(*user_id)) {
    arguments.reject("userId", "expected 1 to 128 letters, digits, - or _");
    return std::nullopt;
  }
  return user_id;
}

// A password or a recovery code: empty when the argument is rejected. The caller wipes it; the
// rejection never repeats it.
std::string secret_argument(ArgumentReader& arguments, std::string_view name, std::size_t longest) {
  auto secret = arguments.string(name);
  if (!secret) return {};
  if (secret->empty() || secret->size() > longest) {
    wipe_text(*secret);
    arguments.reject(name, "expected 1 to " + std::to_string(longest) + " bytes");
    return {};
  }
  return std::move(*secret);
}

// A wrapped key as the cloud keeps it: a JSON object, read by the notes subsystem.
std::optional<nlohmann::json> wrapped_key_argument(ArgumentReader& arguments) {
  auto wrapped = arguments.optional_value("wrappedKey");
  if (wrapped && !wrapped->is_object()) {
    arguments.reject("wrappedKey", "expected an object, found " + std::string(wrapped->type_name()));
    return std::nullopt;
  }
  return wrapped;
}

constexpr std::array<CommandEntry, 20> commands{{
    {"scan_plugins",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto options_value = arguments.optional_value("options");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto options = decode_scan_options(*options_value);
       if (!options.ok()) {
         arguments.reject("options", options.error());
         return DispatchResult::rejected_with(arguments.rejection());
       }
       return DispatchResult::resolved_with_text(plugins_to_json_text(scan_plugins(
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
       return DispatchResult::resolved_with_ordered(
           machine_identity_json(get_machine_identity(context.file_actions, context.data_folder)));
     }},
    {"find_existing_paths",
     [](ArgumentReader& arguments, CommandContext&) {
       // A path the system could not take (a NUL, too long, relative) is answered as absent, so
       // only the list's own shape and size are checked here.
       const auto paths = arguments.string_list("paths", most_paths_per_existence_check);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return DispatchResult::resolved_with_text(existence_to_json_text(find_existing_paths(*paths)));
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
    // The key ring of this computer: opening with the reasons for what does not open, and a key
    // brought back.
    {"open_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto values = arguments.string_map("values", most_note_values, longest_note_value);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto opening = open_note_values(context.note_keys, *values);
       if (!opening.ok()) return DispatchResult::failed_with(opening.error());
       return DispatchResult::resolved_with_ordered(note_opening_answer(opening.value()));
     }},
    {"restore_note_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       auto key = arguments.string("key");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const WipedOnExit wiped(*key);
       if (key->size() > longest_key_text) {
         arguments.reject("key", "longer than " + std::to_string(longest_key_text) + " bytes");
         return DispatchResult::rejected_with(arguments.rejection());
       }
       const auto id = restore_note_key(context.note_keys, *key);
       if (!id.ok()) return DispatchResult::failed_with(id.error());
       return DispatchResult::resolved_with({{"keyId", id.value()}});
     }},
    // The notes key of a cloud account, wrapped for the cloud under the password and a recovery
    // code, kept in the credential store under the account's user id.
    {"create_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto password = secret_argument(arguments, "password", longest_password);
       const WipedOnExit wiped(password);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       auto created = create_account_key(context.note_keys, *user_id, password, moderate_derivation_limits());
       if (!created.ok()) return DispatchResult::failed_with(created.error());
       return DispatchResult::resolved_with_ordered(std::move(created).value());
     }},
    {"unlock_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto password = secret_argument(arguments, "password", longest_password);
       const WipedOnExit wiped(password);
       const auto wrapped = wrapped_key_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(unlock_account_key(context.note_keys, *user_id, password, *wrapped));
     }},
    {"unlock_account_key_with_recovery_code",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto code = secret_argument(arguments, "recoveryCode", longest_recovery_code);
       const WipedOnExit wiped(code);
       const auto wrapped = wrapped_key_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(unlock_account_key_with_recovery_code(context.note_keys, *user_id, code, *wrapped));
     }},
    {"rewrap_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto password = secret_argument(arguments, "newPassword", longest_password);
       const WipedOnExit wiped(password);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       auto rewrapped = rewrap_account_key(context.note_keys, *user_id, password, moderate_derivation_limits());
       if (!rewrapped.ok()) return DispatchResult::failed_with(rewrapped.error());
       return DispatchResult::resolved_with_ordered(std::move(rewrapped).value());
     }},
    {"replace_recovery_code",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       auto replaced = replace_recovery_code(context.note_keys, *user_id, moderate_derivation_limits());
       if (!replaced.ok()) return DispatchResult::failed_with(replaced.error());
       return DispatchResult::resolved_with_ordered(std::move(replaced).value());
     }},
    {"has_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(has_account_key(context.note_keys, *user_id));
     }},
    {"forget_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(forget_account_key(context.note_keys, *user_id));
     }},
    {"seal_cloud_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       const auto values = arguments.string_map("values", most_note_values, longest_note_value);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(seal_cloud_note_values(context.note_keys, *user_id, *values));
     }},
    {"open_cloud_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       const auto values = arguments.string_map("values", most_note_values, longest_note_value);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       auto opened = open_cloud_note_values(context.note_keys, *user_id, *values);
       if (!opened.ok()) return DispatchResult::failed_with(opened.error());
       return DispatchResult::resolved_with_ordered(std::move(opened).value());
     }},
}};

}  // namespace

std::span<const CommandEntry> command_table() {
  return commands;
}

}  // namespace rackward
