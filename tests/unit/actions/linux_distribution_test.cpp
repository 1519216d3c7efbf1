// The distribution family from os-release: the first of ID and ID_LIKE that belongs to a known
// family, else the ID itself.
#include "platform/linux/linux_distribution.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace rackward {
namespace {

using test_support::TemporaryFolder;
using test_support::write_file;

struct OsReleaseCase {
  std::string text;
  std::string family;
};

class OsReleaseTest : public ::testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseTest, the_family_is_the_first_known_one_of_id_and_id_like) {
  EXPECT_EQ(distribution_family_from_os_release(GetParam().text), GetParam().family);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OsReleaseTest,
    ::testing::Values(OsReleaseCase{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID=\"12\"\n",
                                    "debian"},
                      OsReleaseCase{"NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\n", "debian"},
                      OsReleaseCase{"ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", "debian"},
                      OsReleaseCase{"ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", "fedora"},
                      OsReleaseCase{"ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n", "suse"},
                      OsReleaseCase{"ID=manjaro\nID_LIKE=arch\n", "arch"},
                      // A distribution of no known family is named by its ID, so that nothing else is claimed.
                      OsReleaseCase{"ID=nixos\n", "nixos"}, OsReleaseCase{"ID='Gentoo'\n", "gentoo"},
                      OsReleaseCase{"# ID=debian\nNAME=Nothing\n", ""}, OsReleaseCase{"ID=\"not a word\"\n", ""},
                      OsReleaseCase{"", ""}));

TEST(LinuxDistributionTest, reads_etc_os_release_first_and_the_vendor_copy_when_it_is_missing) {
  const TemporaryFolder folder;
  const auto etc = folder.path() / "etc-os-release";
  const auto usr_lib = folder.path() / "usr-lib-os-release";
  write_file(usr_lib, "ID=fedora\n");
  EXPECT_EQ(linux_distribution_family(etc, usr_lib), "fedora");
  write_file(etc, "ID=ubuntu\nID_LIKE=debian\n");
  EXPECT_EQ(linux_distribution_family(etc, usr_lib), "debian");
  EXPECT_EQ(linux_distribution_family(folder.path() / "none", folder.path() / "neither"), "");
}

}  // namespace
}  // namespace rackward
