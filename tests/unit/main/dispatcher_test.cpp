// The dispatcher: a call with a bad argument is rejected, naming the argument and the command,
// before any command code runs; a call that passes reaches its command and answers with exactly
// what the command gives.
#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "local_data/local_data_store.hpp"
#include "maker_site.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/scan_plugins.hpp"
#include "support/scoped_environment_variable.hpp"
#include "support/temporary_folder.hpp"
#include "support/unreachable_note_key_store.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::UnreachableNoteKeyStore;

class RecordingFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>& paths) override {
    calls.push_back("trash:" + std::to_string(paths.size()));
    return TrashReport{};
  }
  Outcome<Nothing> reveal(const std::string& path) override {
    calls.push_back("reveal:" + path);
    return Nothing{};
  }
  MachineIdentity machine_identity() override {
    calls.emplace_back("identity");
    return {.name = "Studio", .platform = "Linux", .distribution_family = "debian"};
  }
  std::vector<std::string> calls;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // arguments: the JSON text of the call; empty for a call without an argument object.
  DispatchResult call(const std::string& command, const std::string& arguments) {
    return dispatch_text(context(), command, arguments);
  }
  CommandContext& context() {
    context_.emplace(CommandContext{file_actions, catalogue, services, progress, note_keys, local_data, data_folder_});
    return *context_;
  }

  RecordingFileActions file_actions;
  VendorCatalogueCache catalogue;
  ServiceSettings services;
  std::ostringstream progress;
  UnreachableNoteKeyStore note_keys;
  std::filesystem::path data_folder_;
  std::optional<CommandContext> context_;
  // No folder: a call that reaches the local data fails with a text, and none of these may.
  LocalDataStore local_data{std::nullopt, LocalDataAccess::read_write};
};

// A case's test is named after the command it calls.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.command + "_" + std::to_string(info.index);
}

struct RejectedCase {
  std::string command;
  std::string arguments;
  std::string message;
};

class RejectedCallTest : public DispatcherTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedCallTest, is_rejected_naming_its_first_bad_argument_before_the_command_runs) {
  const auto& example = GetParam();
  const auto result = call(example.command, example.arguments);
  EXPECT_EQ(result.status, DispatchResult::Status::rejected);
  EXPECT_EQ(result.message, example.message);
  EXPECT_EQ(result.value_json(), "null");
  EXPECT_TRUE(file_actions.calls.empty());
  EXPECT_EQ(note_keys.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentCases, RejectedCallTest,
    ::testing::Values(
        RejectedCase{"launch_rockets", "{}", "command launch_rockets not found"},
        RejectedCase{"Scan_Plugins", "{}", "command Scan_Plugins not found"},
        RejectedCase{"protect_note_values", "{}",
                     "invalid argument `values` for command `protect_note_values`: missing required argument"},
        RejectedCase{"protect_note_values", R"({"values":["a"]})",
                     "invalid argument `values` for command `protect_note_values`: expected an object of strings, "
                     "found array"},
        RejectedCase{"unprotect_note_values", R"({"values":{"vendor:a":"rk1:x","vendor:b":null}})",
                     "invalid argument `values` for command `unprotect_note_values`: expected an object of strings, "
                     "found a member of type null"},
        RejectedCase{"reveal_in_finder", "",
                     "invalid argument `path` for command `reveal_in_finder`: missing required argument"},
        RejectedCase{"reveal_in_finder", "{}",
                     "invalid argument `path` for command `reveal_in_finder`: missing required argument"},
        RejectedCase{"reveal_in_finder", R"({"path":null})",
                     "invalid argument `path` for command `reveal_in_finder`: expected a string, found null"},
        RejectedCase{"reveal_in_finder", R"({"path":7})",
                     "invalid argument `path` for command `reveal_in_finder`: expected a string, found number"},
        RejectedCase{"reveal_in_finder", R"(["/a"])",
                     "invalid arguments for command `reveal_in_finder`: expected a JSON object"},
        RejectedCase{"reveal_in_finder", "{not json",
                     "invalid arguments for command `reveal_in_finder`: not valid JSON"},
        RejectedCase{"reveal_in_finder", R"({"path":"/tmp\u0000/Foo.vst3"})",
                     "invalid argument `path` for command `reveal_in_finder`: a path must not contain a NUL "
                     "character"},
        RejectedCase{"move_plugins_to_trash", R"({"paths":"/a"})",
                     "invalid argument `paths` for command `move_plugins_to_trash`: expected an array of strings, "
                     "found string"},
        RejectedCase{"move_plugins_to_trash", R"({"paths":["/a",null]})",
                     "invalid argument `paths` for command `move_plugins_to_trash`: expected an array of strings, "
                     "found an element of type null"},
        RejectedCase{"move_plugins_to_trash", R"({"paths":["/a","/tmp\u0000/Foo.vst3"]})",
                     "invalid argument `paths` for command `move_plugins_to_trash`: element 1 is a path with a NUL "
                     "character"},
        RejectedCase{"find_existing_paths", "{}",
                     "invalid argument `paths` for command `find_existing_paths`: missing required argument"},
        RejectedCase{"find_existing_paths", R"({"paths":["/a",7]})",
                     "invalid argument `paths` for command `find_existing_paths`: expected an array of strings, "
                     "found an element of type number"},
        RejectedCase{"find_existing_paths", R"({"paths":{"0":"/a"}})",
                     "invalid argument `paths` for command `find_existing_paths`: expected an array of strings, "
                     "found object"},
        RejectedCase{"scan_plugins", R"({"options":{"includePaths":["/a","/tmp\u0000/x"]}})",
                     "invalid argument `options` for command `scan_plugins`: `includePaths` element 1 is a path "
                     "with a NUL character"},
        RejectedCase{"scan_plugins", R"({"options":[[],["\u0000"]]})",
                     "invalid argument `options` for command `scan_plugins`: element 1 (`excludePaths`) element 0 "
                     "is a path with a NUL character"},
        RejectedCase{"get_rebuild_instructions",
                     R"({"pluginName":"a","vendor":"","platform":"","version":"","formats":[]})",
                     "invalid argument `savedUrl` for command `get_rebuild_instructions`: missing required argument"},
        RejectedCase{"get_rebuild_instructions",
                     R"({"pluginName":"a","vendor":"","platform":"","version":"","formats":[],"savedUrl":null})",
                     "invalid argument `savedUrl` for command `get_rebuild_instructions`: expected a string, found "
                     "null"},
        RejectedCase{"get_rebuild_instructions",
                     R"({"vendor":1,"platform":"","version":"","formats":[],"savedUrl":""})",
                     "invalid argument `pluginName` for command `get_rebuild_instructions`: missing required "
                     "argument"},
        RejectedCase{"open_note_values", "{}",
                     "invalid argument `values` for command `open_note_values`: missing required argument"},
        RejectedCase{"restore_note_key", R"({"key":7})",
                     "invalid argument `key` for command `restore_note_key`: expected a string, found number"},
        RejectedCase{"restore_note_key", R"({"key":")" + std::string(257, 'A') + R"("})",
                     "invalid argument `key` for command `restore_note_key`: longer than 256 bytes"},
        RejectedCase{"create_account_key", R"({"userId":"../notes","password":"pw"})",
                     "invalid argument `userId` for command `create_account_key`: expected 1 to 128 letters, "
                     "digits, - or _"},
        RejectedCase{"create_account_key", R"({"userId":"u1","password":""})",
                     "invalid argument `password` for command `create_account_key`: expected 1 to 1024 bytes"},
        RejectedCase{"rewrap_account_key", R"({"userId":"u1","newPassword":")" + std::string(1025, 's') + R"("})",
                     "invalid argument `newPassword` for command `rewrap_account_key`: expected 1 to 1024 bytes"},
        RejectedCase{"unlock_account_key", R"({"userId":"u1","password":"secret words"})",
                     "invalid argument `wrappedKey` for command `unlock_account_key`: expected an object, found "
                     "null"},
        RejectedCase{"unlock_account_key", R"({"userId":"u1","password":"secret words","wrappedKey":"x"})",
                     "invalid argument `wrappedKey` for command `unlock_account_key`: expected an object, found "
                     "string"},
        RejectedCase{"unlock_account_key_with_recovery_code", R"({"userId":"u1","wrappedKey":{}})",
                     "invalid argument `recoveryCode` for command `unlock_account_key_with_recovery_code`: missing "
                     "required argument"},
        RejectedCase{"has_account_key", "{}",
                     "invalid argument `userId` for command `has_account_key`: missing required argument"},
        RejectedCase{"seal_cloud_note_values", R"({"userId":"u1","values":["a"]})",
                     "invalid argument `values` for command `seal_cloud_note_values`: expected an object of strings, "
                     "found array"}),
    case_name<RejectedCase>);

struct AnsweredCase {
  std::string command;
  std::string arguments;
  DispatchResult::Status status;
  std::string answer;  // the result's JSON text when resolved, the failure's text when failed
  std::vector<std::string> file_action_calls;
};

class AnsweredCallTest : public DispatcherTest, public ::testing::WithParamInterface<AnsweredCase> {};

TEST_P(AnsweredCallTest, reaches_its_command_and_answers_with_exactly_what_the_command_gives) {
  const auto& example = GetParam();
  const auto result = call(example.command, example.arguments);
  EXPECT_EQ(result.status, example.status);
  if (example.status == DispatchResult::Status::resolved) {
    EXPECT_EQ(result.value_json(), example.answer);
    EXPECT_EQ(result.message, "");
  } else {
    EXPECT_EQ(result.message, example.answer);
    EXPECT_EQ(result.value_json(), "null");
  }
  EXPECT_EQ(file_actions.calls, example.file_action_calls);
  EXPECT_EQ(note_keys.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CommandCases, AnsweredCallTest,
    ::testing::Values(
        // With nothing to seal or open no key is needed, so the credential store is not asked.
        AnsweredCase{"protect_note_values", R"({"values":{}})", DispatchResult::Status::resolved, "{}", {}},
        AnsweredCase{"unprotect_note_values", R"({"values":{}})", DispatchResult::Status::resolved, "{}", {}},
        AnsweredCase{
            "reveal_in_finder", R"({"path":"/a","extra":1})", DispatchResult::Status::resolved, "null", {"reveal:/a"}},
        AnsweredCase{"move_plugins_to_trash",
                     R"({"paths":[]})",
                     DispatchResult::Status::failed,
                     "No plugin paths were provided.",
                     {}},
        // Without a data folder there is no id to keep, and the answer says so with an empty one.
        AnsweredCase{"get_machine_identity",
                     "",
                     DispatchResult::Status::resolved,
                     R"({"name":"Studio","platform":"Linux","machineId":"","distribution_family":"debian"})",
                     {"identity"}},
        AnsweredCase{"get_machine_identity",
                     R"({"unused":true})",
                     DispatchResult::Status::resolved,
                     R"({"name":"Studio","platform":"Linux","machineId":"","distribution_family":"debian"})",
                     {"identity"}},
        // Paths the system could not take are absent, not a rejection.
        AnsweredCase{"find_existing_paths",
                     R"({"paths":["/","relative","/\u0000","/no such folder here"]})",
                     DispatchResult::Status::resolved,
                     "[true,false,false,false]",
                     {}},
        AnsweredCase{"find_existing_paths", R"({"paths":[]})", DispatchResult::Status::resolved, "[]", {}}),
    case_name<AnsweredCase>);

TEST_F(DispatcherTest, a_path_check_takes_at_most_a_hundred_thousand_paths) {
  auto arguments = nlohmann::json{{"paths", std::vector<std::string>(100000, "/")}};
  const auto most = dispatch(context(), "find_existing_paths", &arguments);
  ASSERT_EQ(most.status, DispatchResult::Status::resolved) << most.message;
  EXPECT_EQ(nlohmann::json::parse(most.value_json()), nlohmann::json(std::vector<bool>(100000, true)));

  arguments["paths"].push_back("/");
  const auto more = dispatch(context(), "find_existing_paths", &arguments);
  EXPECT_EQ(more.status, DispatchResult::Status::rejected);
  EXPECT_EQ(more.message, "invalid argument `paths` for command `find_existing_paths`: more than 100000 elements");
}

TEST_F(DispatcherTest, the_machine_identity_carries_the_id_kept_in_the_data_folder) {
  const TemporaryFolder data_folder;
  data_folder_ = data_folder.path();
  const auto first = nlohmann::json::parse(call("get_machine_identity", "").value_json());
  const auto again = nlohmann::json::parse(call("get_machine_identity", "").value_json());
  ASSERT_TRUE(first["machineId"].is_string());
  EXPECT_EQ(first["machineId"].get<std::string>().size(), 32U);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first["name"], "Studio");
}

TEST_F(DispatcherTest, a_rebuild_call_with_an_empty_saved_link_runs_and_returns_the_assistants_answer) {
  maker_site::MakerSite site{{"key", "[]", "{}", "0.1.3", false}};
  ASSERT_TRUE(site.start());
  site.answer("/api/rebuild-assistant", maker_site::CannedAnswer{200, "[]", "application/json", {}, {}});
  services.site_url = site.base_url();

  const auto result =
      call("get_rebuild_instructions",
           R"({"pluginName":"Echo","vendor":"","platform":"","version":"","formats":[],"savedUrl":""})");

  EXPECT_EQ(result.status, DispatchResult::Status::resolved) << result.message;
  EXPECT_EQ(result.value_json(), "[]");
  const auto requests = site.requests_for("/api/rebuild-assistant");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].body,
            R"({"formats":[],"platform":"","pluginName":"Echo","savedUrl":"","vendor":"","version":""})");
}

TEST_F(DispatcherTest, a_scan_without_options_scans_the_default_folders_whether_options_are_absent_empty_or_null) {
  const TemporaryFolder home;
  const ScopedEnvironmentVariable home_variable("HOME", home.path().string());
  const auto folders = native_plugin_folders();
  const auto below_home = std::find_if(folders.default_folders.begin(), folders.default_folders.end(),
                                       [&](const DefaultPluginFolder& default_folder) {
                                         return default_folder.folder.starts_with(home.path().string() + "/");
                                       });
  ASSERT_NE(below_home, folders.default_folders.end());
  const auto bundle = std::filesystem::path(below_home->folder) / ("Echo" + std::string(below_home->format.extension));
  std::filesystem::create_directories(bundle);
  const auto default_scan = plugins_to_json_text(scan_plugins(ScanOptions{}, folders, catalogue, services.search_url));
  ASSERT_NE(default_scan.find("\"path\":\"" + bundle.string() + "\""), std::string::npos) << default_scan;

  for (const std::string arguments : {"", "{}", R"({"options":null})"}) {
    const auto result = call("scan_plugins", arguments);
    EXPECT_EQ(result.status, DispatchResult::Status::resolved) << arguments;
    EXPECT_EQ(result.value_json(), default_scan) << arguments;
  }
}

}  // namespace
}  // namespace rackward
