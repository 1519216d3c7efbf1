// The Linux computer name: the pretty host name, else the static host name, trimmed.
#include "platform/linux/linux_machine_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_support.hpp"

namespace rackward {
namespace {

using test_support::TemporaryFolder;
using test_support::write_file;

// pretty is nullopt where the text sets no PRETTY_HOSTNAME, and the parser must say so rather than
// give empty text.
struct MachineInfoCase {
  std::string text;
  std::optional<std::string> pretty;
};

class MachineInfoTest : public ::testing::TestWithParam<MachineInfoCase> {};

TEST_P(MachineInfoTest, the_pretty_host_name_is_read_as_the_shell_would_read_its_value) {
  EXPECT_EQ(pretty_hostname_from_machine_info(GetParam().text), GetParam().pretty);
}

// Double quotes allow backslash escapes, single quotes keep $HOME literal, an unquoted backslash
// escapes the space, and a commented-out assignment does not count.
INSTANTIATE_TEST_SUITE_P(
    Files, MachineInfoTest,
    ::testing::Values(MachineInfoCase{"PRETTY_HOSTNAME=\"Ana's Studio \\\"B\\\"\"\nCHASSIS=desktop\n",
                                      "Ana's Studio \"B\""},
                      MachineInfoCase{"ICON_NAME=computer\nPRETTY_HOSTNAME='Studio $HOME'\n", "Studio $HOME"},
                      MachineInfoCase{"PRETTY_HOSTNAME=Studio\\ Mac", "Studio Mac"},
                      MachineInfoCase{"# PRETTY_HOSTNAME=old\nDEPLOYMENT=production\n", std::nullopt},
                      MachineInfoCase{"", std::nullopt}));

TEST(LinuxMachineNameTest, the_pretty_name_comes_first_then_the_static_name_and_both_are_trimmed) {
  const TemporaryFolder folder;
  const auto machine_info = folder.path() / "machine-info";
  const auto hostname = folder.path() / "hostname";
  // The static file's comment line is skipped and the spaces around the name are trimmed.
  write_file(hostname, "# static name\n  studio-box \n");

  write_file(machine_info, "PRETTY_HOSTNAME=\"  J\xC3\xB6rg's Studio\xC2\xA0\"\n");
  // The leading spaces and a trailing two-byte sequence inside the quotes are both trimmed, so
  // trimming covers more than ASCII spaces.
  EXPECT_EQ(linux_machine_name(machine_info, hostname), "J\xC3\xB6rg's Studio");

  // A blank value, bytes that are not UTF-8 and a missing key each fall back to the static name,
  // as does a missing file afterwards.
  for (const auto* unusable : {"PRETTY_HOSTNAME=\"  \"\n", "PRETTY_HOSTNAME=\"Bad \xFF\"\n", "CHASSIS=laptop\n"}) {
    write_file(machine_info, unusable);
    EXPECT_EQ(linux_machine_name(machine_info, hostname), "studio-box") << unusable;
  }
  std::filesystem::remove(machine_info);
  EXPECT_EQ(linux_machine_name(machine_info, hostname), "studio-box");
}

}  // namespace
}  // namespace rackward
