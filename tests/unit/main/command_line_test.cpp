// Reading the process arguments.
#include "main/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

TEST(CommandLineTest, the_modes_and_their_arguments_are_read) {
  EXPECT_EQ(parse_command_line({}).mode, CommandLine::Mode::window);
  EXPECT_EQ(parse_command_line({"--version"}).mode, CommandLine::Mode::version);

  const auto invoke = parse_command_line({"invoke", "scan_plugins", "{}"});
  EXPECT_EQ(invoke.mode, CommandLine::Mode::invoke);
  EXPECT_EQ(invoke.command, "scan_plugins");
  EXPECT_EQ(invoke.arguments, "{}");
  EXPECT_FALSE(parse_command_line({"invoke", "get_machine_identity"}).arguments.has_value());
  EXPECT_EQ(invoke.data_dir, "");

  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"invoke", "--data-dir", "/tmp/a", "find_existing_paths", R"({"paths":[]})"},
           {"invoke", "--data-dir=/tmp/a", "find_existing_paths", R"({"paths":[]})"}}) {
    const auto elsewhere = parse_command_line(arguments);
    EXPECT_EQ(elsewhere.mode, CommandLine::Mode::invoke);
    EXPECT_EQ(elsewhere.data_dir, "/tmp/a");
    EXPECT_EQ(elsewhere.command, "find_existing_paths");
    EXPECT_EQ(elsewhere.arguments, R"({"paths":[]})");
  }

  const auto invoke_in_folder = parse_command_line({"invoke", "--data-dir", "/tmp/d", "read_notes"});
  EXPECT_EQ(invoke_in_folder.mode, CommandLine::Mode::invoke);
  EXPECT_EQ(invoke_in_folder.data_dir, "/tmp/d");
  EXPECT_EQ(invoke_in_folder.command, "read_notes");
  EXPECT_FALSE(invoke_in_folder.arguments.has_value());
  EXPECT_EQ(parse_command_line({"invoke", "--data-dir=/tmp/e", "read_notes", "{}"}).data_dir, "/tmp/e");

  const auto scans = parse_command_line({"scans", "--json", "--data-dir", "/tmp/s"});
  EXPECT_EQ(scans.mode, CommandLine::Mode::scans);
  EXPECT_TRUE(scans.json);
  EXPECT_EQ(scans.data_dir, "/tmp/s");
  EXPECT_FALSE(parse_command_line({"scans"}).json);

  const auto window = parse_command_line({"--automation", "--data-dir", "/tmp/x"});
  EXPECT_EQ(window.mode, CommandLine::Mode::window);
  EXPECT_TRUE(window.automation);
  EXPECT_EQ(window.data_dir, "/tmp/x");

  const auto opened = parse_command_line({"--data-dir=/tmp/y", "RACKWARD://reset-password#error=x"});
  EXPECT_EQ(opened.mode, CommandLine::Mode::window);
  EXPECT_EQ(opened.data_dir, "/tmp/y");
  EXPECT_EQ(opened.link, "RACKWARD://reset-password#error=x");
}

TEST(CommandLineTest, malformed_command_lines_are_usage_errors) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"invoke"},
                                                                     {"invoke", "a", "{}", "extra"},
                                                                     {"invoke", "--data-dir", "/tmp/a"},
                                                                     {"invoke", "--data-dir=/tmp/a", "a", "{}", "x"},
                                                                     {"invoke", "--automation", "a"}}) {
    const auto line = parse_command_line(arguments);
    EXPECT_EQ(line.mode, CommandLine::Mode::usage_error) << arguments.size();
    EXPECT_EQ(line.error, "usage: rackward invoke [--data-dir DIR] NAME [JSON]") << arguments.size();
  }
  EXPECT_EQ(parse_command_line({"invoke"}).error, "usage: rackward invoke [--data-dir DIR] NAME [JSON]");
  EXPECT_EQ(parse_command_line({"invoke", "--data-dir", "/tmp/d"}).error,
            "usage: rackward invoke [--data-dir DIR] NAME [JSON]");
  EXPECT_EQ(parse_command_line({"invoke", "--data-dir"}).error, "--data-dir needs a folder");
  EXPECT_EQ(parse_command_line({"invoke", "--data-dir=", "read_notes"}).error, "--data-dir needs a folder");
  EXPECT_EQ(parse_command_line({"scans", "--all"}).error, "usage: rackward scans [--data-dir DIR] [--json]");
  EXPECT_EQ(parse_command_line({"scans", "--data-dir"}).error, "--data-dir needs a folder");
  EXPECT_EQ(parse_command_line({"invoke", "a", "{}", "extra"}).mode, CommandLine::Mode::usage_error);
  EXPECT_EQ(parse_command_line({"--frobnicate"}).error, "unknown argument: --frobnicate");
  EXPECT_EQ(parse_command_line({"--version", "x"}).mode, CommandLine::Mode::usage_error);
  EXPECT_EQ(parse_command_line({"rackward://reset-password#a=1", "rackward://reset-password#a=2"}).error,
            "only one link can be opened at a time");
  EXPECT_EQ(parse_command_line({"https://example.com"}).error, "unknown argument: https://example.com");
}

}  // namespace
}  // namespace rackward
