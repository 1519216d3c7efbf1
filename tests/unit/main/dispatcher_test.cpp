// The dispatcher's argument checks: every rejection names the argument and the command, and
// comes before any command code runs.
#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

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
    return {"Studio", "Linux"};
  }
  std::vector<std::string> calls;
};

// A credential store that must never be reached by a rejected call.
class UnreachableNoteKeyStore final : public NoteKeyStore {
 public:
  Outcome<NoteKey> sealing_key() override {
    ++calls;
    return Outcome<NoteKey>::failure("no key here");
  }
  Outcome<std::vector<NoteKey>> opening_keys() override {
    ++calls;
    return Outcome<std::vector<NoteKey>>::failure("no key here");
  }
  int calls = 0;
};

struct DispatchCase {
  std::string command;
  std::string arguments;  // empty: no argument object at all
  DispatchResult::Status status;
  std::string message;  // expected rejection text; empty when the call is not rejected
};

class DispatcherTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatcherTest, a_call_is_rejected_naming_its_first_bad_argument_or_gets_past_the_dispatcher) {
  const auto& example = GetParam();
  RecordingFileActions file_actions;
  VendorCatalogueCache catalogue;
  std::ostringstream progress;
  UnreachableNoteKeyStore note_keys;
  CommandContext context{file_actions, catalogue, ServiceSettings{}, progress, note_keys};

  const auto result = dispatch_text(context, example.command, example.arguments);

  if (example.status == DispatchResult::Status::rejected) {
    EXPECT_EQ(result.status, DispatchResult::Status::rejected);
    EXPECT_EQ(result.message, example.message);
    EXPECT_TRUE(file_actions.calls.empty());
    EXPECT_EQ(note_keys.calls, 0);
  } else {
    EXPECT_NE(result.status, DispatchResult::Status::rejected) << result.message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentCases, DispatcherTest,
    ::testing::Values(
        DispatchCase{"launch_rockets", "{}", DispatchResult::Status::rejected, "command launch_rockets not found"},
        DispatchCase{"protect_note_values", "{}", DispatchResult::Status::rejected,
                     "invalid argument `values` for command `protect_note_values`: missing required argument"},
        DispatchCase{"protect_note_values", R"({"values":["a"]})", DispatchResult::Status::rejected,
                     "invalid argument `values` for command `protect_note_values`: expected an object of strings, "
                     "found array"},
        DispatchCase{"unprotect_note_values", R"({"values":{"vendor:a":"rk1:x","vendor:b":null}})",
                     DispatchResult::Status::rejected,
                     "invalid argument `values` for command `unprotect_note_values`: expected an object of strings, "
                     "found a member of type null"},
        DispatchCase{"unprotect_note_values", R"({"values":{}})", DispatchResult::Status::resolved, ""},
        DispatchCase{"Scan_Plugins", "{}", DispatchResult::Status::rejected, "command Scan_Plugins not found"},
        DispatchCase{"reveal_in_finder", "", DispatchResult::Status::rejected,
                     "invalid argument `path` for command `reveal_in_finder`: missing required argument"},
        DispatchCase{"reveal_in_finder", "{}", DispatchResult::Status::rejected,
                     "invalid argument `path` for command `reveal_in_finder`: missing required argument"},
        DispatchCase{"reveal_in_finder", R"({"path":null})", DispatchResult::Status::rejected,
                     "invalid argument `path` for command `reveal_in_finder`: expected a string, found null"},
        DispatchCase{"reveal_in_finder", R"({"path":7})", DispatchResult::Status::rejected,
                     "invalid argument `path` for command `reveal_in_finder`: expected a string, found number"},
        DispatchCase{"reveal_in_finder", R"(["/a"])", DispatchResult::Status::rejected,
                     "invalid arguments for command `reveal_in_finder`: expected a JSON object"},
        DispatchCase{"reveal_in_finder", "{not json", DispatchResult::Status::rejected,
                     "invalid arguments for command `reveal_in_finder`: not valid JSON"},
        DispatchCase{"reveal_in_finder", R"({"path":"/a","extra":1})", DispatchResult::Status::resolved, ""},
        DispatchCase{"move_plugins_to_trash", R"({"paths":"/a"})", DispatchResult::Status::rejected,
                     "invalid argument `paths` for command `move_plugins_to_trash`: expected an array of strings, "
                     "found string"},
        DispatchCase{"move_plugins_to_trash", R"({"paths":["/a",null]})", DispatchResult::Status::rejected,
                     "invalid argument `paths` for command `move_plugins_to_trash`: expected an array of strings, "
                     "found an element of type null"},
        DispatchCase{"move_plugins_to_trash", R"({"paths":[]})", DispatchResult::Status::resolved, ""},
        DispatchCase{"move_plugins_to_trash", R"({"paths":["/a","/tmp\u0000/Foo.vst3"]})",
                     DispatchResult::Status::rejected,
                     "invalid argument `paths` for command `move_plugins_to_trash`: element 1 is a path with a NUL "
                     "character"},
        DispatchCase{"reveal_in_finder", R"({"path":"/tmp\u0000/Foo.vst3"})", DispatchResult::Status::rejected,
                     "invalid argument `path` for command `reveal_in_finder`: a path must not contain a NUL "
                     "character"},
        DispatchCase{"scan_plugins", R"({"options":{"includePaths":["/a","/tmp\u0000/x"]}})",
                     DispatchResult::Status::rejected,
                     "invalid argument `options` for command `scan_plugins`: `includePaths` element 1 is a path "
                     "with a NUL character"},
        DispatchCase{"scan_plugins", R"({"options":[[],["\u0000"]]})", DispatchResult::Status::rejected,
                     "invalid argument `options` for command `scan_plugins`: element 1 (`excludePaths`) element 0 "
                     "is a path with a NUL character"},
        DispatchCase{"get_rebuild_instructions",
                     R"({"pluginName":"a","vendor":"","platform":"","version":"","formats":[]})",
                     DispatchResult::Status::rejected,
                     "invalid argument `savedUrl` for command `get_rebuild_instructions`: missing required argument"},
        DispatchCase{"get_rebuild_instructions",
                     R"({"pluginName":"a","vendor":"","platform":"","version":"","formats":[],"savedUrl":null})",
                     DispatchResult::Status::rejected,
                     "invalid argument `savedUrl` for command `get_rebuild_instructions`: expected a string, found "
                     "null"},
        DispatchCase{"get_rebuild_instructions",
                     R"({"vendor":1,"platform":"","version":"","formats":[],"savedUrl":""})",
                     DispatchResult::Status::rejected,
                     "invalid argument `pluginName` for command `get_rebuild_instructions`: missing required argument"},
        DispatchCase{"get_rebuild_instructions",
                     R"({"pluginName":"a","vendor":"","platform":"","version":"","formats":[],"savedUrl":""})",
                     DispatchResult::Status::resolved, ""},
        DispatchCase{"get_machine_identity", "", DispatchResult::Status::resolved, ""},
        DispatchCase{"scan_plugins", R"({"options":null})", DispatchResult::Status::resolved, ""}));

}  // namespace
}  // namespace rackward
