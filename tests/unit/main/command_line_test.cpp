// Reading the process arguments.
#include "main/command_line.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(parse_command_line({"invoke"}).error, "usage: rackward invoke NAME [JSON]");
  EXPECT_EQ(parse_command_line({"invoke", "a", "{}", "extra"}).mode, CommandLine::Mode::usage_error);
  EXPECT_EQ(parse_command_line({"--frobnicate"}).error, "unknown argument: --frobnicate");
  EXPECT_EQ(parse_command_line({"--version", "x"}).mode, CommandLine::Mode::usage_error);
  EXPECT_EQ(parse_command_line({"rackward://reset-password#a=1", "rackward://reset-password#a=2"}).error,
            "only one link can be opened at a time");
  EXPECT_EQ(parse_command_line({"https://example.com"}).error, "unknown argument: https://example.com");
}

}  // namespace
}  // namespace rackward
