// The macOS move script: quoting, the AppleScript literal, the Trash folder and the destinations.
#include "platform/macos/trash_script.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace rackward {
namespace {

using test_support::TemporaryFolder;
using test_support::write_file;

struct QuoteCase {
  std::string text;
  std::string quoted;
};

class ShellQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoteTest, every_text_becomes_one_single_quoted_word_with_single_quotes_closed_and_reopened) {
  EXPECT_EQ(shell_quote(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShellQuoteTest,
                         ::testing::Values(QuoteCase{"", "''"}, QuoteCase{"Studio's EQ.vst3", "'Studio'\\''s EQ.vst3'"},
                                           QuoteCase{"''", "''\\'''\\'''"},
                                           QuoteCase{"$(rm -rf ~) `x` \"q\" \\ \n", "'$(rm -rf ~) `x` \"q\" \\ \n'"},
                                           QuoteCase{"Pl\xC3\xBCg", "'Pl\xC3\xBCg'"}));

class AppleScriptLiteralTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(AppleScriptLiteralTest, line_feeds_double_quotes_and_backslashes_are_escaped_and_nothing_else) {
  EXPECT_EQ(applescript_string_literal(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, AppleScriptLiteralTest,
                         ::testing::Values(QuoteCase{"", "\"\""}, QuoteCase{"a\nb", "\"a\\nb\""},
                                           QuoteCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                                           QuoteCase{"C:\\x", "\"C:\\\\x\""},
                                           QuoteCase{"tab\there\rcr 'q' $", "\"tab\there\rcr 'q' $\""}));

TEST(TrashFolderTest, the_trash_folder_needs_an_absolute_home_that_is_valid_text) {
  EXPECT_EQ(trash_folder_from_home("/Users/ana").value(), "/Users/ana/.Trash");
  EXPECT_EQ(trash_folder_from_home(nullptr).error(), "Could not find the Trash folder: HOME is not set.");
  EXPECT_EQ(trash_folder_from_home("").error(), "Could not find the Trash folder: HOME is not set.");
  EXPECT_EQ(trash_folder_from_home("/Users/\xFF").error(),
            "Could not find the Trash folder: HOME is not valid UTF-8 text.");
  EXPECT_EQ(trash_folder_from_home("~").error(), "Could not find the Trash folder: HOME is not an absolute path: ~");
}

TEST(TrashScriptTest, the_script_stops_at_the_first_failure_makes_the_trash_and_moves_each_path_in_order) {
  const std::vector<TrashMove> moves{{"/L/A's.vst3", "/U/.Trash/A's.vst3"}, {"/L/B.clap", "/U/.Trash/17 B.clap"}};
  EXPECT_EQ(trash_move_script("/U/.Trash", moves),
            "set -e\n"
            "mkdir -p '/U/.Trash'\n"
            "mv '/L/A'\\''s.vst3' '/U/.Trash/A'\\''s.vst3'\n"
            "mv '/L/B.clap' '/U/.Trash/17 B.clap'\n");
  EXPECT_EQ(administrator_shell_command("set -e\nmv 'a\"b' 'c\\d'\n"),
            "do shell script \"set -e\\nmv 'a\\\"b' 'c\\\\d'\\n\" with administrator privileges");
}

TEST(TrashDestinationTest, a_name_already_in_the_trash_or_already_given_out_gets_the_seconds_prefix_then_a_count) {
  const TemporaryFolder folder;
  const auto trash = (folder.path() / ".Trash").string();
  write_file(folder.path() / ".Trash" / "Reverb.vst3", "older");
  std::filesystem::create_symlink("/nowhere", folder.path() / ".Trash" / "Dangling.clap");
  write_file(folder.path() / ".Trash" / "1700000000 Synth.vst3", "older");

  const auto moves = plan_trash_moves(trash,
                                      {"/a/Reverb.vst3", "/a/Synth.vst3", "/b/Synth.vst3", "/c/synth.vst3",
                                       "/a/Dangling.clap", "/a/Delay.vst", "/b/Delay.vst/"},
                                      1700000000);

  std::vector<std::string> destinations;
  for (const auto& move : moves) destinations.push_back(move.destination.substr(trash.size() + 1));
  EXPECT_EQ(destinations, (std::vector<std::string>{"1700000000 Reverb.vst3", "Synth.vst3", "1700000000-2 Synth.vst3",
                                                    "1700000000 synth.vst3", "1700000000 Dangling.clap", "Delay.vst",
                                                    "1700000000 Delay.vst"}));
  EXPECT_EQ(moves[2].source, "/b/Synth.vst3");
}

TEST(TrashDestinationTest, a_clock_before_1970_counts_as_zero_seconds_and_relative_paths_move_from_here) {
  const TemporaryFolder folder;
  write_file(folder.path() / ".Trash" / "x.vst", "older");
  const auto moves = plan_trash_moves((folder.path() / ".Trash").string(), {"x.vst"}, -5);
  EXPECT_EQ(moves[0].destination, (folder.path() / ".Trash" / "0 x.vst").string());
  EXPECT_EQ(moves[0].source, (std::filesystem::current_path() / "x.vst").string());
}

}  // namespace
}  // namespace rackward
