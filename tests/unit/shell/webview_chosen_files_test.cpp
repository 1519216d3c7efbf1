// The page's commands write and read only the file the user chose last in a dialog of that kind.
#include "platform/linux/webview_chosen_files.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rackward {
namespace {

const std::string written_refusal = "rackward: the window writes only to a file chosen in the save dialog";
const std::string read_refusal = "rackward: the window reads only a file chosen in the open dialog";

std::optional<nlohmann::json> path_argument(const std::string& path) {
  return nlohmann::json{{"path", path}, {"contents", "history"}};
}

TEST(WebviewChosenFilesTest, nothing_is_written_or_read_before_the_user_chooses_a_file) {
  const ChosenFiles chosen;
  EXPECT_EQ(chosen.refusal(ChosenFileUse::written, path_argument("/home/me/.bashrc")), written_refusal);
  EXPECT_EQ(chosen.refusal(ChosenFileUse::read, path_argument("/home/me/.ssh/id_ed25519")), read_refusal);
  EXPECT_EQ(chosen.refusal(ChosenFileUse::none, std::nullopt), std::nullopt);
}

TEST(WebviewChosenFilesTest, only_the_last_chosen_file_of_the_matching_dialog_is_let_through) {
  ChosenFiles chosen;
  chosen.remember(FileDialogMode::save, "/home/me/first.rackward");
  chosen.remember(FileDialogMode::save, "/home/me/Studio.rackward");
  chosen.remember(FileDialogMode::open, "/media/stick/Old Mac.rackward");

  EXPECT_EQ(chosen.refusal(ChosenFileUse::written, path_argument("/home/me/Studio.rackward")), std::nullopt);
  EXPECT_EQ(chosen.refusal(ChosenFileUse::read, path_argument("/media/stick/Old Mac.rackward")), std::nullopt);

  const std::vector<std::pair<ChosenFileUse, std::optional<nlohmann::json>>> refused{
      {ChosenFileUse::written, path_argument("/home/me/first.rackward")},
      {ChosenFileUse::written, path_argument("/media/stick/Old Mac.rackward")},
      {ChosenFileUse::written, path_argument("/home/me/./Studio.rackward")},
      {ChosenFileUse::written, std::nullopt},
      {ChosenFileUse::written, nlohmann::json{{"path", nlohmann::json::array({"/home/me/Studio.rackward"})}}},
      {ChosenFileUse::read, path_argument("/home/me/Studio.rackward")},
      {ChosenFileUse::read, nlohmann::json::array({"/media/stick/Old Mac.rackward"})},
  };
  for (const auto& [use, arguments] : refused) {
    EXPECT_EQ(chosen.refusal(use, arguments), use == ChosenFileUse::written ? written_refusal : read_refusal)
        << (arguments ? arguments->dump() : "no arguments");
  }
}

}  // namespace
}  // namespace rackward
