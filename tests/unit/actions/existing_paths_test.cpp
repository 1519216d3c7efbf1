// Which paths exist: a file or a folder named by an absolute path as given, through links to what
// they lead to; everything the system could not take is absent without an error.
#include "actions/existing_paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryFolder;
using test_support::write_file;

// A path of exactly length bytes that names the same file as file: "/." steps before it.
std::string padded_path(const fs::path& file, std::size_t length) {
  // The file's absolute text begins with a slash, so each "/." step put before it names the root
  // again and leaves the file unchanged.
  const auto tail = file.string();
  std::string path;
  while (path.size() + tail.size() + 2 <= length) path += "/.";
  // An odd remainder takes a single slash: 4 + 20 = 24 < 25, so one "/" is added, which doubles
  // the slash before the tail and gives exactly 25 bytes.
  if (path.size() + tail.size() < length) path += "/";
  return path + tail;
}

class ExistingPathsTest : public ::testing::Test {
 protected:
  // Each test gets its own folder holding a bundle with a file inside, a plain file, a link to the
  // bundle, a link to a path never created and a named pipe.
  ExistingPathsTest() {
    fs::create_directories(bundle());
    write_file(bundle() / "Contents" / "Info.plist", "<plist/>");
    write_file(file(), "ELF");
    fs::create_directory_symlink(bundle(), root() / "Linked.vst3");
    fs::create_symlink(root() / "Gone.vst3", root() / "Dangling.vst3");
    ::mkfifo((root() / "pipe").c_str(), 0600);
  }
  [[nodiscard]] const fs::path& root() const { return folder_.path(); }
  [[nodiscard]] fs::path bundle() const { return root() / "Echo.vst3"; }
  [[nodiscard]] fs::path file() const { return root() / "Delay.so"; }

 private:
  TemporaryFolder folder_;
};

TEST_F(ExistingPathsTest, a_file_or_folder_exists_and_everything_else_is_absent) {
  struct Case {
    std::string description;
    std::string path;
    bool exists;
  };
  // The relative path is checked to exist from the working folder, so its false answer shows that
  // only absolute paths count, not that the path is missing.
  const auto relative = fs::relative(bundle(), fs::current_path()).string();
  ASSERT_TRUE(fs::exists(relative));
  const std::vector<Case> cases{
      {"a bundle folder", bundle().string(), true},
      {"a file", file().string(), true},
      {"a file inside a bundle", (bundle() / "Contents" / "Info.plist").string(), true},
      {"a link to a folder, as what it leads to", (root() / "Linked.vst3").string(), true},
      {"a missing path", (root() / "Missing.vst3").string(), false},
      {"a dangling link", (root() / "Dangling.vst3").string(), false},
      {"a pipe, neither file nor folder", (root() / "pipe").string(), false},
      {"a file followed by a slash", file().string() + "/", false},
      {"a relative path to an existing folder", relative, false},
      {"an empty path", "", false},
      {"a NUL after an existing folder", bundle().string() + std::string("\0/x", 3), false},
      {"a NUL inside an existing path", root().string() + std::string("\0", 1) + "/Echo.vst3", false},
      {"4,095 bytes naming a file", padded_path(file(), 4095), true},
      {"4,097 bytes naming a file", padded_path(file(), 4097), false},
  };
  // EXPECT rather than ASSERT, so every case runs and a failure names its description.
  for (const auto& example : cases) {
    EXPECT_EQ(path_exists_here(example.path), example.exists) << example.description;
  }
  // Confirms the padding reached both lengths exactly, so the two long cases differ only in size.
  EXPECT_EQ(padded_path(file(), 4095).size(), 4095U);
  EXPECT_EQ(padded_path(file(), 4097).size(), 4097U);
}

TEST_F(ExistingPathsTest, the_answers_come_one_per_path_in_the_order_given_as_a_json_array) {
  // The bundle appears twice, and the repeated path gets an answer at each place it is given.
  const std::vector<std::string> paths{(root() / "Missing.vst3").string(), bundle().string(), "relative",
                                       bundle().string()};
  const auto existing = find_existing_paths(paths);
  EXPECT_EQ(existing, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(existence_to_json_text(existing), "[false,true,false,true]");
  // An empty list yields an empty array.
  EXPECT_EQ(existence_to_json_text(find_existing_paths({})), "[]");
}

}  // namespace
}  // namespace rackward
