// The macOS form against stand-ins for osascript, open and scutil placed first on PATH. The
// osascript stand-in decodes the AppleScript literal and runs the script with sh, so quoting and
// moving are exercised for real.
#include "platform/macos/macos_file_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "actions/file_commands.hpp"
#include "test_support.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::entry_names;
using test_support::read_file;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::wait_for_file;
using test_support::write_file;
using test_support::write_program;

// Keeps the caller's PATH after the fakes' folder so sh, mv and mkdir still resolve; an unset PATH
// falls back to /usr/bin:/bin.
std::string current_path_variable() {
  const char* path = std::getenv("PATH");
  return path == nullptr ? std::string("/usr/bin:/bin") : std::string(path);
}

// Whole seconds since the epoch, used to bracket the stamps the move adds to colliding names.
std::int64_t now_in_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Every byte as an octal escape, so that printf in the stand-in writes exactly these bytes.
std::string printf_escaped(const std::string& bytes) {
  std::string escaped;
  // Each byte becomes a backslash and three octal digits, high bits first: 'A' (65 = 1·64 + 0·8 +
  // 1) becomes \101 and a line feed (10) becomes \012. Going through unsigned char keeps bytes
  // above 127 from turning negative.
  for (const char character : bytes) {
    const auto value = static_cast<unsigned char>(character);
    escaped += '\\';
    escaped += static_cast<char>('0' + ((value >> 6) & 7));
    escaped += static_cast<char>('0' + ((value >> 3) & 7));
    escaped += static_cast<char>('0' + (value & 7));
  }
  return escaped;
}

class MacosFileActionsTest : public ::testing::Test {
 protected:
  // Runs after every member is initialized, including actions_; the osascript link goes into bin,
  // which PATH already lists first.
  MacosFileActionsTest() {
    fs::create_directories(bin());
    fs::create_directories(home());
    fs::create_directories(files());
    fs::create_directories(work());
    fs::create_symlink(OSASCRIPT_STAND_IN, bin() / "osascript");
  }

  // All of these derive from folder_, which is declared first and so exists before the environment
  // variables below are built from them.
  [[nodiscard]] fs::path bin() const { return folder_.path() / "bin"; }
  // A HOME and a plug-in folder whose names need quoting themselves.
  [[nodiscard]] fs::path home() const { return folder_.path() / "Ana's \"home\" $USER"; }
  // The Trash the macOS form targets is .Trash under HOME.
  [[nodiscard]] fs::path trash() const { return home() / ".Trash"; }
  [[nodiscard]] fs::path files() const { return folder_.path() / "Plug-Ins (copy)"; }
  [[nodiscard]] fs::path work() const { return folder_.path() / "work"; }
  // Where the fake osascript writes the command it received.
  [[nodiscard]] fs::path record() const { return folder_.path() / "osascript-command"; }

  Outcome<Nothing> move(const std::vector<std::string>& paths) { return move_plugins_to_trash(*actions_, paths); }

  // A bundle folder holding one file that names it, as plug-ins are usually folders.
  std::string make_bundle(const fs::path& path) {
    write_file(path / "Contents" / "marker", path.string());
    return path.string();
  }

  TemporaryFolder folder_;
  // Declaration order sets the order of effect: folder_ exists before these variables, and
  // actions_ is made last with the fakes' environment in place; destruction runs the other way,
  // restoring the environment before the folder is removed.
  ScopedEnvironmentVariable path_variable_{"PATH", bin().string() + ":" + current_path_variable()};
  ScopedEnvironmentVariable home_variable_{"HOME", home().string()};
  ScopedEnvironmentVariable record_variable_{"RACKWARD_STAND_IN_RECORD", record().string()};
  ScopedEnvironmentVariable workdir_variable_{"RACKWARD_STAND_IN_WORKDIR", work().string()};
  // Unsetting the mode gives the fake's default behaviour, a real run of the script; tests that
  // want otherwise override it in scope.
  ScopedEnvironmentVariable mode_variable_{"RACKWARD_STAND_IN_MODE", std::nullopt};
  std::unique_ptr<FileActions> actions_ = make_macos_file_actions();
};

TEST_F(MacosFileActionsTest, awkward_names_reach_the_shell_unchanged_and_no_name_runs_a_command) {
  // Each name carries quoting, substitution, escapes, control characters, non-ASCII bytes or a
  // leading dash; all must end up in the Trash under the same name with no command run, so no
  // stray file appears.
  const std::vector<std::string> names{"Studio's EQ.vst3",
                                       "Say \"Hi\" Synth.clap",
                                       "back\\slash\\.vst",
                                       "\\n is not a line feed.vst",
                                       "$(touch pwned).component",
                                       "`touch pwned`.vst3",
                                       "'; touch pwned; '.aaxplugin",
                                       "$HOME and ${PATH} $1.vst",
                                       "line\nfeed.clap",
                                       "tab\tand\rreturn.vst",
                                       "\xC3\x9C"
                                       "ber Pl\xC3\xBCg \xE6\x97\xA5\xE6\x9C\xAC.vst3",
                                       "-rf.vst3"};
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(make_bundle(files() / name));

  const auto outcome = move(paths);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  auto expected = names;
  // Sorted so the comparison with the Trash listing does not depend on the order the names were
  // given.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entry_names(trash()), expected);
  for (const auto& name : names) {
    EXPECT_FALSE(fs::exists(files() / name)) << name;
    EXPECT_EQ(read_file(trash() / name / "Contents" / "marker"), (files() / name).string()) << name;
  }
  // The fake's work folder must be empty afterwards as well as the source folder.
  EXPECT_TRUE(entry_names(work()).empty());
  EXPECT_TRUE(entry_names(files()).empty());
}

TEST_F(MacosFileActionsTest, the_administrator_command_holds_the_script_as_an_escaped_literal) {
  // In pretend mode the fake records the command and moves nothing.
  ScopedEnvironmentVariable pretend("RACKWARD_STAND_IN_MODE", "pretend");
  const auto first = make_bundle(files() / "Studio's \"EQ\".vst3");
  const auto second = make_bundle(files() / "Comp.vst");

  const auto outcome = move({first, second});

  // Built by two layers of quoting: sh single quotes turn Ana's into 'Ana'\''s', then the
  // AppleScript literal doubles each backslash and escapes each double quote, giving 'Ana'\\''s
  // and \"home\"; $USER stays literal inside the single quotes.
  const std::string home_word = "'" + folder_.path().string() + "/Ana'\\\\''s \\\"home\\\" $USER";
  const std::string files_word = "'" + files().string();
  // The script is one literal: set -e, mkdir -p for the Trash, then one mv per path from its
  // source to the same name in the Trash, lines joined by \n escapes and run with administrator
  // privileges.
  EXPECT_EQ(read_file(record()), "do shell script \"set -e\\nmkdir -p " + home_word + "/.Trash'\\nmv " + files_word +
                                     "/Studio'\\\\''s \\\"EQ\\\".vst3' " + home_word +
                                     "/.Trash/Studio'\\\\''s \\\"EQ\\\".vst3'\\nmv " + files_word + "/Comp.vst' " +
                                     home_word + "/.Trash/Comp.vst'\\n\" with administrator privileges");
  // The stand-in moved nothing, so both paths are reported, in the order given.
  EXPECT_EQ(outcome.error(),
            "Trash permission may have been denied. These files were not moved: " + first + ", " + second);
}

TEST_F(MacosFileActionsTest, a_cancelled_prompt_leaves_every_file_in_place_and_reports_the_message) {
  struct Case {
    std::string message;
    std::string reported;
  };
  // The message is passed through unchanged, except that bytes that are not UTF-8 come back
  // replaced so the report stays text.
  const std::vector<Case> cases{
      {"0:0: execution error: User canceled. (-128)\n", "0:0: execution error: User canceled. (-128)\n"},
      {"bad \xFF byte\n", "bad \xEF\xBF\xBD byte\n"}};
  const auto path = make_bundle(files() / "Keep Me.vst3");
  ScopedEnvironmentVariable cancel("RACKWARD_STAND_IN_MODE", "cancel");
  for (const auto& example : cases) {
    ScopedEnvironmentVariable message("RACKWARD_STAND_IN_MESSAGE", example.message);
    EXPECT_EQ(move({path}).error(), "Plugin files were not moved to Trash: " + example.reported);
    EXPECT_TRUE(fs::exists(path));
    // The Trash was not even created, so a cancelled prompt ran no line of the script.
    EXPECT_FALSE(fs::exists(trash()));
  }
}

TEST_F(MacosFileActionsTest, a_failing_line_stops_the_script_and_the_lines_before_it_have_taken_effect) {
  const auto moved = make_bundle(files() / "First.vst3");
  // Moving HOME into its own Trash fails, so the script stops there.
  const auto outcome = move({moved, home().string(), make_bundle(files() / "Third.vst3")});

  ASSERT_FALSE(outcome.ok());
  // The report carries mv's own error output, ending with its newline.
  EXPECT_TRUE(outcome.error().starts_with("Plugin files were not moved to Trash: mv: ")) << outcome.error();
  EXPECT_TRUE(outcome.error().ends_with("\n"));
  EXPECT_TRUE(fs::exists(trash() / "First.vst3"));
  EXPECT_TRUE(fs::exists(files() / "Third.vst3"));
}

TEST_F(MacosFileActionsTest, items_with_the_same_name_each_get_their_own_place_and_trash_entries_are_untouched) {
  // An entry already named Reverb.vst3 in the Trash forces the incoming Reverb.vst3 to take
  // another name.
  write_file(trash() / "Reverb.vst3", "already in the Trash");
  const auto before = now_in_seconds();
  const auto outcome = move({make_bundle(files() / "a" / "Synth.vst3"), make_bundle(files() / "b" / "Synth.vst3"),
                             make_bundle(files() / "Reverb.vst3")});
  const auto after = now_in_seconds();

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(read_file(trash() / "Reverb.vst3"), "already in the Trash");
  EXPECT_EQ(read_file(trash() / "Synth.vst3" / "Contents" / "marker"), (files() / "a" / "Synth.vst3").string());
  // Only Contents inside Synth.vst3 shows the second Synth was not moved into the first one's
  // folder.
  EXPECT_EQ(entry_names(trash() / "Synth.vst3"), std::vector<std::string>{"Contents"});
  int stamped = 0;
  for (const auto& name : entry_names(trash())) {
    // Renamed entries take the form "<seconds> <original name>", with the seconds between the
    // times read before and after the move; names without a space are the ones not renamed.
    const auto space = name.find(' ');
    if (space == std::string::npos) continue;
    const auto seconds = std::stoll(name.substr(0, space));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    const auto original = name.substr(space + 1);
    const auto from = original == "Synth.vst3" ? files() / "b" / "Synth.vst3" : files() / "Reverb.vst3";
    EXPECT_EQ(read_file(trash() / name / "Contents" / "marker"), from.string()) << name;
    ++stamped;
  }
  // The second Synth and the Reverb are renamed, giving two stamped entries; with the old Reverb
  // and the first Synth the Trash holds 4.
  EXPECT_EQ(stamped, 2);
  EXPECT_EQ(entry_names(trash()).size(), 4u);
}

TEST_F(MacosFileActionsTest, nothing_runs_and_nothing_moves_when_a_check_fails_first) {
  const auto first = make_bundle(files() / "First.vst3");
  const auto not_text = make_bundle(files() / "Bad \xFF name.vst3");
  const auto missing = (files() / "Missing.vst3").string();
  struct Case {
    std::vector<std::string> paths;
    std::string error;
  };
  // Each failing case follows a good path; "/" and a path ending in ".." have no file name to move
  // under.
  const std::vector<Case> cases{
      {{}, "No plugin paths were provided."},
      {{first, missing}, "Path does not exist: " + missing},
      {{first, "/"}, "Could not determine file name for path: /"},
      {{first, files().string() + "/.."}, "Could not determine file name for path: " + files().string() + "/.."},
      {{first, not_text}, "Could not determine file name for path: " + not_text}};
  for (const auto& example : cases) EXPECT_EQ(move(example.paths).error(), example.error);

  {
    // Without HOME, or with a HOME that is not UTF-8, the Trash folder cannot be named.
    ScopedEnvironmentVariable no_home("HOME", std::nullopt);
    EXPECT_EQ(move({first}).error(), "Could not find the Trash folder: HOME is not set.");
  }
  {
    ScopedEnvironmentVariable bad_home("HOME", "/Users/\xFF");
    EXPECT_EQ(move({first}).error(), "Could not find the Trash folder: HOME is not valid UTF-8 text.");
  }
  // No record means osascript never ran, and the first bundle stayed in place through every case.
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_TRUE(fs::exists(first));
}

TEST_F(MacosFileActionsTest, osascript_that_cannot_be_started_is_reported_with_the_system_description) {
  // PATH holds only the empty work folder, so no osascript can be found and the report is the
  // system's description of that error.
  ScopedEnvironmentVariable empty_path("PATH", work().string());
  const auto path = make_bundle(files() / "Stay.vst3");
  EXPECT_EQ(move({path}).error(), "Failed to run osascript: No such file or directory");
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(MacosFileActionsTest, reveal_hands_open_the_path_exactly_and_returns_without_waiting) {
  const auto dir = folder_.path().string();
  // The fake writes its arguments NUL-separated to a .part file and renames it, so the test never
  // reads half a list, then waits up to 100 × 0.05 s = 5 s for a release file before marking
  // itself finished.
  write_program(bin() / "open", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + dir + "/open-args.part'\nmv '" + dir +
                                    "/open-args.part' '" + dir + "/open-args'\ni=0\nwhile [ ! -e '" + dir +
                                    "/release' ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\ntouch '" + dir +
                                    "/open-finished'\n");
  // Leading and trailing spaces, a line feed and both kinds of quote would be altered by any shell
  // word splitting, so matching them exactly shows the path arrives as one argument.
  const std::string path = " /no such\nplace/Studio's \"EQ\".vst3 ";

  const auto outcome = reveal_in_finder(*actions_, path);

  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // Reveal returned while the fake was still waiting, so it did not wait for open to finish.
  EXPECT_FALSE(fs::exists(folder_.path() / "open-finished"));
  write_file(folder_.path() / "release", "");
  ASSERT_TRUE(wait_for_file(folder_.path() / "open-finished"));
  // The arguments are exactly -R and the path, each ending with a NUL.
  EXPECT_EQ(read_file(folder_.path() / "open-args"), std::string("-R\0", 3) + path + std::string(1, '\0'));
}

TEST_F(MacosFileActionsTest, reveal_fails_with_the_system_description_when_open_cannot_be_started) {
  ScopedEnvironmentVariable empty_path("PATH", work().string());
  // Unlike the move, reveal reports the bare system description without a prefix.
  EXPECT_EQ(reveal_in_finder(*actions_, "/Library").error(), "No such file or directory");
}

TEST_F(MacosFileActionsTest, the_computer_name_is_the_trimmed_scutil_output_or_this_mac) {
  struct Case {
    std::string output;
    int status;
    std::string name;
  };
  // Whitespace only, empty and non-UTF-8 output fall back to "This Mac"; a nonzero status still
  // uses the output; multi-byte sequences at either end are trimmed while the inner double space
  // stays.
  const std::vector<Case> cases{{"Studio Mac\n", 0, "Studio Mac"},
                                {" \t\n", 0, "This Mac"},
                                {"", 0, "This Mac"},
                                {"Studio \xFF Mac\n", 0, "This Mac"},
                                {"Studio Mac\n", 1, "Studio Mac"},
                                {"\xC2\xA0J\xC3\xB6rg's  MacBook\xE2\x80\x83\n", 0, "J\xC3\xB6rg's  MacBook"}};
  for (const auto& example : cases) {
    // The fake prints the case's exact bytes only when called with exactly --get ComputerName,
    // otherwise exiting 9 with no output; its stderr noise must not reach the name.
    write_program(bin() / "scutil",
                  "#!/bin/sh\n[ \"$#\" = 2 ] && [ \"$1\" = --get ] && [ \"$2\" = ComputerName ] || "
                  "exit 9\nprintf '" +
                      printf_escaped(example.output) + "'\necho 'scutil: noise' >&2\nexit " +
                      std::to_string(example.status) + "\n");
    const auto identity = get_machine_identity(*actions_, fs::path());
    EXPECT_EQ(identity.name, example.name) << example.output;
    EXPECT_EQ(identity.platform, "macOS");
  }
  fs::remove(bin() / "scutil");
  // Without scutil on PATH the name falls back too, and the platform stays macOS.
  ScopedEnvironmentVariable empty_path("PATH", work().string());
  const auto identity = get_machine_identity(*actions_, fs::path());
  EXPECT_EQ(identity.name, "This Mac");
  EXPECT_EQ(identity.platform, "macOS");
}

}  // namespace
}  // namespace rackward
