// The commands. Each row decodes its arguments in the documented order, then calls the
// subsystem's plain function; nothing below a row sees JSON arguments.
#include "main/command_table.hpp"

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "actions/existing_paths.hpp"
#include "actions/file_commands.hpp"
#include "library_data/library_csv_export.hpp"
#include "library_data/library_export.hpp"
#include "library_data/library_import.hpp"
#include "library_data/scan_comparison.hpp"
#include "local_data/local_data_arguments.hpp"
#include "local_data/local_data_limits.hpp"
#include "local_data/local_storage_import.hpp"
#include "local_data/rebuild_plan_cache.hpp"
#include "local_data/scan_history.hpp"
#include "local_data/stored_notes.hpp"
#include "local_data/stored_values.hpp"
#include "local_data/utc_time.hpp"
#include "notes/account_key_commands.hpp"
#include "notes/note_opening_report.hpp"
#include "notes/note_value_commands.hpp"
#include "notes/wiped_text.hpp"
#include "packages/system_package_database.hpp"
#include "platform/plugin_folders.hpp"
#include "rebuild/rebuild_assistant.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_alias_refresh.hpp"

namespace rackward {
namespace {

// Notes are short; these bounds only keep a hostile call from taking the memory.
constexpr std::size_t most_note_values = 100000;
// 1 << 20 is 1,048,576 bytes: the most one note value may hold in the values maps below.
constexpr std::size_t longest_note_value = 1 << 20;
// A key's text is 44 characters; room for the spaces around a pasted one.
constexpr std::size_t longest_key_text = 256;
// A password that arrives over the bridge; far above what the cloud backend itself accepts.
constexpr std::size_t longest_password = 1024;
// A recovery code is 44 characters with its hyphens; room for spaces.
constexpr std::size_t longest_recovery_code = 256;

// The user id of a cloud account, as the credential store may name it.
std::optional<std::string> user_id_argument(ArgumentReader& arguments) {
  // When userId is missing or not a string, string() gives nullopt and the reader's own rejection
  // stands. Only a string that fails is_account_user_id is rejected with the wording here.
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
  // An empty secret is refused as well as an oversized one. The text is wiped before the rejection
  // is made, and the message gives only the bounds.
  if (secret->empty() || secret->size() > longest) {
    wipe_text(*secret);
    arguments.reject(name, "expected 1 to " + std::to_string(longest) + " bytes");
    return {};
  }
  return std::move(*secret);
}

// A wrapped key as the cloud keeps it: a JSON object, read by the notes subsystem.
std::optional<nlohmann::json> wrapped_key_argument(ArgumentReader& arguments) {
  // optional_value turns an absent member into JSON null, and null is not an object. Every value
  // other than an object, including an absent one, therefore rejects the call.
  auto wrapped = arguments.optional_value("wrappedKey");
  if (wrapped && !wrapped->is_object()) {
    arguments.reject("wrappedKey", "expected an object, found " + std::string(wrapped->type_name()));
    return std::nullopt;
  }
  return wrapped;
}

// The local data's decoders give the detail of what is wrong with an argument; the rejection names
// the argument and the command. value is null when the argument was absent (and so rejected, or left
// out when optional).
template <typename Decode>
auto decode_argument(ArgumentReader& arguments, std::string_view name, const nlohmann::json* value, Decode decode)
    -> std::optional<std::decay_t<decltype(decode(*value).value())>> {
  // A null value means either that a required argument was missing, which required_value has
  // already rejected, or that an optional one was left out. Either way nothing is decoded and no
  // second rejection is made.
  if (value == nullptr) return std::nullopt;
  auto decoded = decode(*value);
  // The decoder's error text becomes the detail of the rejection, which the reader words with the
  // argument's name and the command.
  if (!decoded.ok()) {
    arguments.reject(name, decoded.error());
    return std::nullopt;
  }
  return std::move(decoded).value();
}

// For outcomes that already carry JSON text. A failure fails the call; a success is answered with
// that text unchanged.
DispatchResult answer_json_text(Outcome<std::string> outcome) {
  if (!outcome.ok()) return DispatchResult::failed_with(outcome.error());
  return DispatchResult::resolved_with_text(std::move(outcome).value());
}

// For outcomes that carry a value. print turns it into JSON text, and is called only when the
// outcome is ok.
template <typename T, typename Print>
DispatchResult answer_json_text(const Outcome<T>& outcome, Print print) {
  if (!outcome.ok()) return DispatchResult::failed_with(outcome.error());
  return DispatchResult::resolved_with_text(print(outcome.value()));
}

// A file the user chose in the desktop's dialog: an absolute path.
std::optional<std::filesystem::path> file_argument(ArgumentReader& arguments, std::string_view name) {
  auto path = arguments.path(name);
  // Only an absolute path is taken. "/home/u/lib.rack" passes, while "lib.rack" and "" are
  // rejected. path() has already refused NUL characters.
  if (path && (path->empty() || !path->starts_with('/'))) {
    arguments.reject(name, "expected an absolute path");
    return std::nullopt;
  }
  if (!path) return std::nullopt;
  return std::filesystem::path(*path);
}

// The passphrase of a library file's notes: a text of 1 to 1,024 bytes, or null for none. The caller
// wipes it; the rejection never repeats it.
std::optional<std::string> passphrase_argument(ArgumentReader& arguments, bool& given) {
  // Three results are possible. A missing or mistyped member gives nullopt and rejects the call.
  // JSON null gives an empty string with given false. A good text gives that text with given true.
  const auto* value = arguments.required_value("passphrase");
  // given is cleared before any return, so every path except the last leaves it false.
  given = false;
  if (value == nullptr) return std::nullopt;
  if (value->is_null()) return std::string();
  if (!value->is_string()) {
    arguments.reject("passphrase", "expected a string or null, found " + std::string(value->type_name()));
    return std::nullopt;
  }
  auto passphrase = value->get<std::string>();
  // A passphrase out of bounds is wiped before the rejection, and the message holds only the
  // bounds.
  if (passphrase.empty() || passphrase.size() > longest_passphrase) {
    wipe_text(passphrase);
    arguments.reject("passphrase", "expected 1 to " + std::to_string(longest_passphrase) + " bytes");
    return std::nullopt;
  }
  given = true;
  return passphrase;
}

// This computer as the scans name it, its machine id made when there is none yet.
ThisComputer this_computer(CommandContext& context) {
  // get_machine_identity may make the machine id in the data folder when there is none yet. The
  // name and platform are then normalised before they are handed to the scan code.
  const auto identity = get_machine_identity(context.file_actions, context.data_folder);
  return {identity.machine_id, normalize_machine_name(identity.name), normalize_platform(identity.platform)};
}

std::string current_time_text() {
  return utc_time_text(std::chrono::system_clock::now());
}

// Lists of scan ids allow repeats here. The order argument of change_scan_history uses the same
// bounds but refuses repeats.
const auto scan_ids = [](const nlohmann::json& value) {
  return decode_text_list(value, most_stored_scans, longest_scan_id, Repeats::allowed);
};
const auto scan_id = [](const nlohmann::json& value) { return decode_bounded_text(value, longest_scan_id); };

// Each row reads all of its arguments before its single rejected() check. The call is then
// rejected with one message that names the first bad argument in reading order, and no subsystem
// runs. The optionals are dereferenced only after that check.
constexpr auto commands = std::to_array<CommandEntry>({
    {"scan_plugins",
     [](ArgumentReader& arguments, CommandContext& context) {
       // An absent options member arrives as JSON null, so decode_scan_options receives either
       // null or the member given.
       const auto options_value = arguments.optional_value("options");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto options = decode_scan_options(*options_value);
       if (!options.ok()) {
         // The decoder's own error text becomes the detail, and the call is rejected before the
         // package database is opened or anything is scanned.
         arguments.reject("options", options.error());
         return DispatchResult::rejected_with(arguments.rejection());
       }
       // Read once per scan. It is passed to scan_plugins together with the native plug-in
       // folders, the vendor catalogue cache and the search address.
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
       // Takes no arguments; any that are sent are not read.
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
       // Unlike find_existing_paths, these paths are acted on, so path_list refuses any path that
       // holds a NUL.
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
       // A failure from the assistant fails the call instead of rejecting it, because by this
       // point the arguments were accepted.
       if (!plan.ok()) return DispatchResult::failed_with(plan.error());
       return DispatchResult::resolved_with_ordered(std::move(plan).value());
     }},
    {"refresh_vendor_alias_cache",
     [](ArgumentReader&, CommandContext& context) {
       // Progress lines go to context.progress while the refresh runs, and the call is answered
       // from its outcome.
       return answer(
           refresh_vendor_alias_cache(VendorAliasRefreshSettings{context.services.site_url}, context.progress));
     }},
    {"protect_note_values",
     [](ArgumentReader& arguments, CommandContext& context) {
       // At most 100,000 values of at most 1,048,576 bytes each. A larger map or value rejects the
       // call before anything is protected.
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
         // A value that gives no text is answered as JSON null under its key, instead of failing
         // the whole call.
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
       // The wipe is set up before the length check, so a key that is too long is wiped as well
       // when the row returns.
       const WipedOnExit wiped(*key);
       // Only the length is checked here. 256 bytes leaves room around a 44-character key, and
       // restore_note_key judges the text itself.
       if (key->size() > longest_key_text) {
         arguments.reject("key", "longer than " + std::to_string(longest_key_text) + " bytes");
         return DispatchResult::rejected_with(arguments.rejection());
       }
       const auto id = restore_note_key(context.note_keys, *key);
       if (!id.ok()) return DispatchResult::failed_with(id.error());
       // Answers with the id that restore_note_key returns, under "keyId".
       return DispatchResult::resolved_with({{"keyId", id.value()}});
     }},
    // The notes key of a cloud account, wrapped for the cloud under the password and a recovery
    // code, kept in the credential store under the account's user id.
    {"create_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto password = secret_argument(arguments, "password", longest_password);
       // Set up before the rejected() check, so the password is wiped on every return, the
       // rejection included. After a rejection it is already empty.
       const WipedOnExit wiped(password);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       // The same moderate_derivation_limits() are passed by rewrap_account_key,
       // replace_recovery_code and export_library.
       auto created = create_account_key(context.note_keys, *user_id, password, moderate_derivation_limits());
       if (!created.ok()) return DispatchResult::failed_with(created.error());
       return DispatchResult::resolved_with_ordered(std::move(created).value());
     }},
    {"unlock_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       auto password = secret_argument(arguments, "password", longest_password);
       const WipedOnExit wiped(password);
       // Read after the user id and the password, so when several arguments are bad the rejection
       // names the earliest in that order.
       const auto wrapped = wrapped_key_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(unlock_account_key(context.note_keys, *user_id, password, *wrapped));
     }},
    {"unlock_account_key_with_recovery_code",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       // The recovery code takes the password's place, bounded at 256 bytes instead of 1,024, and
       // is wiped the same way.
       auto code = secret_argument(arguments, "recoveryCode", longest_recovery_code);
       const WipedOnExit wiped(code);
       const auto wrapped = wrapped_key_argument(arguments);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(unlock_account_key_with_recovery_code(context.note_keys, *user_id, code, *wrapped));
     }},
    {"rewrap_account_key",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto user_id = user_id_argument(arguments);
       // The new password arrives as newPassword and gets the same bounds and the same wiping as a
       // password.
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
       // The user id and the values are both checked before anything is sealed.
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

    // The local data: the history, notes, settings, flags, sync time and plan cache in the
    // application's database. The page reads the active scan first and the rest of the history after
    // it; each write names only what changed.
    {"read_local_data_status",
     [](ArgumentReader&, CommandContext& context) {
       // The reads below take no arguments. The printer turns the stored value into JSON text, and
       // a failed read fails the call.
       return answer_json_text(read_local_data_status(context.local_data), local_data_status_json_text);
     }},
    {"read_active_scan",
     [](ArgumentReader&, CommandContext& context) {
       return answer_json_text(read_active_scan(context.local_data), active_scan_json_text);
     }},
    {"read_scan_history",
     [](ArgumentReader& arguments, CommandContext& context) {
       // exceptScanId is required and must be a text within longest_scan_id.
       const auto except = decode_argument(arguments, "exceptScanId", arguments.required_value("exceptScanId"), scan_id);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer_json_text(read_scan_history(context.local_data, *except));
     }},
    {"read_scan_summaries",
     [](ArgumentReader&, CommandContext& context) {
       return answer_json_text(list_stored_scans(context.local_data), scan_summaries_json_text);
     }},
    {"read_scans",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto ids = decode_argument(arguments, "ids", arguments.required_value("ids"), scan_ids);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer_json_text(read_scans(context.local_data, *ids));
     }},
    {"change_scan_history",
     [](ArgumentReader& arguments, CommandContext& context) {
       // put and remove are required, while order and activeScanId are optional. An absent
       // optional reaches change_scan_history as an empty optional. The fields are handed over in
       // the order remove, put, order, active, which differs from the reading order.
       auto put = decode_argument(arguments, "put", arguments.required_value("put"), decode_scan_records);
       auto remove = decode_argument(arguments, "remove", arguments.required_value("remove"), scan_ids);
       // The new order refuses repeated ids, while remove allows them.
       auto order = decode_argument(arguments, "order", arguments.optional_member("order"), [](const auto& value) {
         return decode_text_list(value, most_stored_scans, longest_scan_id, Repeats::refused);
       });
       auto active = decode_argument(arguments, "activeScanId", arguments.optional_member("activeScanId"), scan_id);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(change_scan_history(context.local_data,
                                         {std::move(*remove), std::move(*put), std::move(order), std::move(active)}));
     }},
    {"read_notes",
     [](ArgumentReader&, CommandContext& context) { return answer_json_text(read_notes(context.local_data)); }},
    {"change_notes",
     [](ArgumentReader& arguments, CommandContext& context) {
       // All three members are required. noteUpdatedAt maps note keys to time texts, under the
       // same count and key bounds as remove.
       auto put = decode_argument(arguments, "put", arguments.required_value("put"), decode_note_entries);
       auto remove = decode_argument(arguments, "remove", arguments.required_value("remove"), [](const auto& value) {
         return decode_text_list(value, most_stored_notes, longest_note_key, Repeats::allowed);
       });
       auto times =
           decode_argument(arguments, "noteUpdatedAt", arguments.required_value("noteUpdatedAt"), [](const auto& value) {
             return decode_text_map(value, most_stored_notes, longest_note_key, longest_time_text);
           });
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(change_notes(context.local_data, {std::move(*put), std::move(*remove), std::move(*times)}));
     }},
    {"read_stored_values",
     [](ArgumentReader&, CommandContext& context) {
       return answer_json_text(read_stored_values(context.local_data));
     }},
    {"write_stored_value",
     [](ArgumentReader& arguments, CommandContext& context) {
       // The checks run in order. The key must be one of the stored values' keys. The value must
       // be a string or null. A string must fit the limit of that key.
       const auto key = arguments.string("key");
       const auto* value = arguments.required_value("value");
       if (key && !is_page_value_key(*key)) arguments.reject("key", *key + " is not a key of the stored values");
       if (value != nullptr && !value->is_null() && !value->is_string()) {
         arguments.reject("value", "expected a string or null, found " + std::string(value->type_name()));
       }
       // When the key was not read, the call is already rejected; the general limit only lets the
       // length check still run.
       const auto longest = key ? longest_value_of(*key) : longest_stored_value;
       if (value != nullptr && value->is_string() && value->get_ref<const std::string&>().size() > longest) {
         arguments.reject("value", "the text is longer than " + std::to_string(longest) + " bytes");
       }
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       // By this point value is not null, because a missing value has rejected the call. JSON null
       // becomes an empty optional for write_stored_value.
       const auto text = value->is_null() ? std::nullopt : std::optional<std::string>(value->get<std::string>());
       return answer(write_stored_value(context.local_data, *key, text));
     }},
    {"read_rebuild_plan",
     [](ArgumentReader& arguments, CommandContext& context) {
       // The cache key is a required text of at most longest_plan_cache_key bytes.
       const auto key = decode_argument(arguments, "cacheKey", arguments.required_value("cacheKey"),
                                        [](const auto& value) { return decode_bounded_text(value, longest_plan_cache_key); });
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer_json_text(read_cached_plan(context.local_data, *key), cached_plan_json_text);
     }},
    {"store_rebuild_plan",
     [](ArgumentReader& arguments, CommandContext& context) {
       auto key = decode_argument(arguments, "cacheKey", arguments.required_value("cacheKey"),
                                  [](const auto& value) { return decode_bounded_text(value, longest_plan_cache_key); });
       // All three are required. The plan and its time are handed over together under the key.
       auto plan = decode_argument(arguments, "plan", arguments.required_value("plan"), decode_plan_text);
       auto cached_at = decode_argument(arguments, "cachedAt", arguments.required_value("cachedAt"),
                                        [](const auto& value) { return decode_bounded_text(value, longest_time_text); });
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       return answer(store_cached_plan(context.local_data, *key, {std::move(*plan), std::move(*cached_at)}));
     }},
    {"import_local_storage",
     [](ArgumentReader& arguments, CommandContext& context) {
       auto history = decode_argument(arguments, "history", arguments.required_value("history"), decode_scan_records);
       // Unlike in change_scan_history, activeScanId is required here. All six members must decode
       // before anything is imported.
       auto active =
           decode_argument(arguments, "activeScanId", arguments.required_value("activeScanId"), scan_id);
       auto notes = decode_argument(arguments, "notes", arguments.required_value("notes"), decode_note_entries);
       auto times =
           decode_argument(arguments, "noteUpdatedAt", arguments.required_value("noteUpdatedAt"), [](const auto& value) {
             return decode_text_map(value, most_stored_notes, longest_note_key, longest_time_text);
           });
       auto values = decode_argument(arguments, "values", arguments.required_value("values"), decode_page_values);
       auto plans =
           decode_argument(arguments, "rebuildPlans", arguments.required_value("rebuildPlans"), decode_rebuild_plans);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const LocalStorageImport data{std::move(*history), std::move(*active), std::move(*notes),
                                     std::move(*times),   std::move(*values), std::move(*plans)};
       return answer_json_text(import_local_storage(context.local_data, data), import_report_json_text);
     }},

    // Library files: the library moved between computers without an account (the notes sealed under
    // a passphrase, or left out), and the active library as CSV for spreadsheets.
    {"export_library",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto path = file_argument(arguments, "path");
       const auto contents = arguments.string("contents");
       // Any text other than the two names is rejected.
       if (contents && *contents != "active-scan" && *contents != "history") {
         arguments.reject("contents", "expected \"active-scan\" or \"history\"");
       }
       bool with_notes = false;
       auto passphrase = passphrase_argument(arguments, with_notes);
       // The passphrase is copied into secret, and the returned string is wiped at once. secret is
       // then the only copy left, and WipedOnExit clears it on every return.
       std::string secret = passphrase.value_or("");
       const WipedOnExit wiped(secret);
       if (passphrase) wipe_text(*passphrase);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       LibraryExport request;
       request.path = *path;
       // After the check above, contents is "active-scan" or "history". Only "history" selects the
       // whole history.
       request.contents = *contents == "history" ? LibraryContents::history : LibraryContents::active_scan;
       // A null passphrase leaves the pointer null, so no notes are written. Otherwise it points
       // at secret, which outlives the export_library call.
       request.passphrase = with_notes ? &secret : nullptr;
       request.limits = moderate_derivation_limits();
       request.now = current_time_text();
       // With application_version "0.1.3", this names "Rackward 0.1.3" as the writer.
       request.exported_by = "Rackward " + context.application_version;
       const auto report = export_library(context.local_data, context.note_keys, request);
       if (!report.ok()) return DispatchResult::failed_with(report.error());
       return DispatchResult::resolved_with_ordered(library_export_report_json(*path, report.value()));
     },
     FileArgument::written},
    {"inspect_library_file",
     [](ArgumentReader& arguments, CommandContext&) {
       // This row takes nothing from the context; the summary comes from the file alone.
       const auto path = file_argument(arguments, "path");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto summary = inspect_library_file(*path);
       if (!summary.ok()) return DispatchResult::failed_with(summary.error());
       return DispatchResult::resolved_with_ordered(library_file_summary_json(summary.value()));
     },
     FileArgument::read},
    {"import_library",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto path = file_argument(arguments, "path");
       bool with_passphrase = false;
       auto passphrase = passphrase_argument(arguments, with_passphrase);
       std::string secret = passphrase.value_or("");
       const WipedOnExit wiped(secret);
       if (passphrase) wipe_text(*passphrase);
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       LibraryImport request;
       request.path = *path;
       // The scans are imported against this computer's identity, which this_computer may make
       // here when there is none yet.
       request.computer = this_computer(context);
       // The passphrase is handed over as a callback that captures secret by reference. This holds
       // because import_library returns before secret is wiped. With a null passphrase, no
       // callback is set.
       if (with_passphrase) request.passphrase = [&secret]() -> Outcome<std::string> { return secret; };
       const auto report = import_library(context.local_data, context.note_keys, request);
       if (!report.ok()) return DispatchResult::failed_with(report.error());
       return DispatchResult::resolved_with_ordered(library_import_report_json(report.value()));
     },
     FileArgument::read},
    {"compare_scans",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto older = decode_argument(arguments, "olderScanId", arguments.optional_member("olderScanId"), scan_id);
       const auto newer = decode_argument(arguments, "newerScanId", arguments.optional_member("newerScanId"), scan_id);
       // Checked only when both ids decoded cleanly, so a bad id is not also reported as an
       // unpaired one. With only olderScanId given, the rejection names newerScanId.
       if (!arguments.rejected() && older.has_value() != newer.has_value()) {
         arguments.reject(older ? "newerScanId" : "olderScanId", "expected both scan ids or neither");
       }
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       std::vector<std::string> ids;
       // With no ids given, the list stays empty and is handed to compare_stored_scans that way,
       // together with this computer.
       if (older) ids = {*older, *newer};
       const NameCollator collator;
       const auto comparison = compare_stored_scans(context.local_data, this_computer(context), ids, collator);
       if (!comparison.ok()) return DispatchResult::failed_with(comparison.error());
       return DispatchResult::resolved_with_ordered(scan_comparison_json(comparison.value()));
     }},
    {"export_library_csv",
     [](ArgumentReader& arguments, CommandContext& context) {
       const auto path = file_argument(arguments, "path");
       if (arguments.rejected()) return DispatchResult::rejected_with(arguments.rejection());
       const auto rows = export_library_csv(context.local_data, this_computer(context), *path);
       if (!rows.ok()) return DispatchResult::failed_with(rows.error());
       // Answers with the path written, and with what export_library_csv returned under "plugins".
       return DispatchResult::resolved_with_ordered({{"path", path->string()}, {"plugins", rows.value()}});
     },
     FileArgument::written},
});

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const CommandEntry> command_table() {
  return commands;
}

FileArgument file_argument_of(std::string_view command) {
  for (const auto& row : commands) {
    // Answers whether the row's path argument is a file the command writes or reads. The first row
    // with that exact name wins, and a name not in the table gives FileArgument::none.
    if (row.name == command) return row.file;
  }
  return FileArgument::none;
}

}  // namespace rackward
