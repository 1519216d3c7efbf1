// Reading many files into one buffer: each answer is exactly its file, whatever was read before,
// and what read_whole_file refuses is refused here too.
#include "common/file_reading.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using test_support::TemporaryFolder;
using test_support::write_file;

TEST(ReadWholeFileInto, gives_each_file_exactly_while_the_buffer_only_grows) {
  const TemporaryFolder folder;
  write_file(folder.path() / "long.list", std::string(5000, 'x') + "\n");
  write_file(folder.path() / "short.list", "/usr/lib/lv2/tuna.lv2\n");
  write_file(folder.path() / "empty.list", "");
  const int opened = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  std::string buffer;
  EXPECT_EQ(read_whole_file_into(opened, "long.list", buffer, 1 << 20), std::string(5000, 'x') + "\n");
  EXPECT_EQ(read_whole_file_into(opened, "short.list", buffer, 1 << 20), "/usr/lib/lv2/tuna.lv2\n");
  EXPECT_EQ(read_whole_file_into(opened, "empty.list", buffer, 1 << 20), "");
  EXPECT_GE(buffer.size(), 5001U);
  EXPECT_EQ(read_whole_file_into(AT_FDCWD, (folder.path() / "short.list").c_str(), buffer, 1 << 20),
            "/usr/lib/lv2/tuna.lv2\n");
  ::close(opened);
}

TEST(ReadWholeFileInto, refuses_what_is_missing_too_large_or_no_regular_file) {
  const TemporaryFolder folder;
  write_file(folder.path() / "large.list", std::string(101, 'x'));
  ASSERT_EQ(::mkfifo((folder.path() / "pipe.list").c_str(), 0600), 0);
  std::string buffer;
  for (const auto* name : {"missing.list", "large.list", "pipe.list", "."}) {
    EXPECT_EQ(read_whole_file_into(AT_FDCWD, (folder.path() / name).c_str(), buffer, 100), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace rackward
