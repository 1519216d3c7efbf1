// The file name that a moved item keeps in the Trash.
#include "common/file_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rackward {
namespace {

struct FileNameCase {
  std::string path;
  std::optional<std::string> name;
};

class FileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, the_file_name_is_the_last_real_component_and_there_is_none_for_root_or_parent) {
  EXPECT_EQ(file_name_of(GetParam().path), GetParam().name) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, FileNameTest,
                         ::testing::Values(FileNameCase{"/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3", "Pro-Q 3.vst3"},
                                           FileNameCase{"/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3/", "Pro-Q 3.vst3"},
                                           FileNameCase{"/a/b/.", "b"}, FileNameCase{"relative.clap", "relative.clap"},
                                           FileNameCase{"/a/..", std::nullopt}, FileNameCase{"/", std::nullopt},
                                           FileNameCase{"//", std::nullopt}, FileNameCase{"", std::nullopt},
                                           FileNameCase{"./", std::nullopt}, FileNameCase{"/a/...", "..."}));

}  // namespace
}  // namespace rackward
