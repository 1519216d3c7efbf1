// The private folder: made for its owner only, closed when found open to others, and refused when
// something else stands in its place.
#include "common/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryFolder;
using test_support::write_file;

unsigned permissions_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777U;
}

TEST(PrivateFolder, is_made_for_its_owner_only_with_its_missing_parents_made_as_usual) {
  TemporaryFolder folder;
  const auto made = make_private_folder(folder.path() / "share" / "rackward");
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(permissions_of(folder.path() / "share" / "rackward"), 0700U);
  EXPECT_TRUE(fs::is_directory(folder.path() / "share"));
}

TEST(PrivateFolder, found_open_to_others_is_closed_to_them_and_keeps_what_it_holds) {
  TemporaryFolder folder;
  const auto data = folder.path() / "rackward";
  for (const unsigned mode : {0755U, 0777U, 0750U, 0701U}) {
    fs::create_directories(data);
    write_file(data / "notes.key", "kept");
    ::chmod(data.c_str(), mode);
    ASSERT_TRUE(make_private_folder(data).ok());
    EXPECT_EQ(permissions_of(data), 0700U) << std::oct << mode;
    EXPECT_TRUE(fs::exists(data / "notes.key"));
  }
}

TEST(PrivateFolder, a_link_to_a_folder_is_followed_and_the_folder_it_leads_to_is_closed) {
  TemporaryFolder folder;
  fs::create_directories(folder.path() / "elsewhere");
  ::chmod((folder.path() / "elsewhere").c_str(), 0755);
  fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "rackward");
  ASSERT_TRUE(make_private_folder(folder.path() / "rackward").ok());
  EXPECT_EQ(permissions_of(folder.path() / "elsewhere"), 0700U);
}

TEST(PrivateFolder, a_file_in_its_place_or_no_name_at_all_is_refused_with_the_reason) {
  TemporaryFolder folder;
  write_file(folder.path() / "rackward", "a file");
  EXPECT_EQ(make_private_folder(folder.path() / "rackward").error(),
            "cannot use " + (folder.path() / "rackward").string() + ": it is not a folder");
  EXPECT_EQ(make_private_folder(folder.path() / "rackward" / "below").error(),
            "cannot create the folder " + (folder.path() / "rackward" / "below").string() + ": Not a directory");
  EXPECT_EQ(make_private_folder(fs::path()).error(), "there is no folder to keep the files in");
}

}  // namespace
}  // namespace rackward
