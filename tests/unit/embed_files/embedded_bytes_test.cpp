// What embed_files writes carries its inputs exactly: a text file as it stands, and every file of
// a folder under its path, with its size, inflating to the file's own bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "main/asset_server.hpp"
#include "main/embedded_assets.hpp"
#include "support/file_contents.hpp"

namespace rackward {

std::string_view embedded_fixture_text();
std::span<const EmbeddedAsset> embedded_fixture_folder();

namespace {

using test_support::read_file;

const std::filesystem::path fixtures = EMBED_FIXTURES;

TEST(EmbeddedBytes, a_text_file_is_carried_byte_for_byte_including_nul_and_high_bytes) {
  const auto expected = read_file(fixtures / "every_byte.bin");
  ASSERT_EQ(expected.size(), 256U);
  EXPECT_EQ(embedded_fixture_text(), expected);
}

TEST(EmbeddedBytes, every_file_of_a_folder_is_listed_by_path_and_inflates_to_its_bytes) {
  const std::vector<std::string> expected_paths{"/assets/empty.txt", "/every_byte.bin", "/index.html"};
  std::vector<std::string> paths;
  for (const auto& asset : embedded_fixture_folder()) {
    paths.emplace_back(asset.path);
    const auto file = read_file(fixtures / std::filesystem::path(asset.path).relative_path());
    EXPECT_EQ(asset.size, file.size()) << asset.path;
    EXPECT_EQ(inflate_asset(asset), file) << asset.path;
  }
  EXPECT_EQ(paths, expected_paths);
}

}  // namespace
}  // namespace rackward
