// `rackward invoke scan_plugins` through the real executable, with HOME and the data folder in a
// temporary folder: option shapes, the default scan and the exact JSON of the records.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::make_bundle;
using test_support::PlistForm;
using test_support::write_file;

// status is -1 when the process did not exit normally. out and err hold the full texts of the two
// streams.
struct Invocation {
  int status = -1;
  std::string out;
  std::string err;
};

// Single quotes leave every character literal to a POSIX shell. An embedded quote becomes '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
  std::string result = "'";
  for (const char character : text) {
    if (character == '\'') {
      result += "'\\''";
    } else {
      result += character;
    }
  }
  return result + "'";
}

std::string read_text(const fs::path& file) {
  // Binary mode keeps the bytes as written, so expectations can compare exact output, including
  // the final newline.
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

class ScanCommandTest : public ::testing::Test {
 protected:
  // arguments empty: the command is called with no argument object at all.
  Invocation invoke(const std::string& arguments = {}) {
    const auto out = output_.path() / "out";
    const auto err = output_.path() / "err";
    // env -u removes the plug-in path variables a developer's shell might set. HOME and
    // XDG_DATA_HOME point into the temporary folder, so the run sees only folders the test
    // creates.
    std::string command =
        "cd " + shell_quoted(output_.path().string()) +
        " && env -u VST3_PATH -u VST_PATH -u LXVST_PATH -u CLAP_PATH HOME=" + shell_quoted(home().string()) +
        " XDG_DATA_HOME=" + shell_quoted(data_home().string()) + " " + shell_quoted(RACKWARD_EXECUTABLE) +
        " invoke scan_plugins";
    // An empty string passes no argument at all, so invoke("") and invoke() run the same command.
    if (!arguments.empty()) command += " " + shell_quoted(arguments);
    command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    const int status = std::system(command.c_str());
    // A run ended by a signal has no exit status and is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
  }

  // The catalogue goes to $XDG_DATA_HOME/rackward, the data folder the command reads.
  void install_catalogue(std::string_view catalogue) { write_file(data_folder() / "vendor_aliases.json", catalogue); }

  [[nodiscard]] const fs::path& home() const { return home_.path(); }
  [[nodiscard]] fs::path data_home() const { return home() / "data"; }
  [[nodiscard]] fs::path data_folder() const { return data_home() / "rackward"; }

  [[nodiscard]] const fs::path& tree() const { return tree_.path(); }
  [[nodiscard]] std::string include_tree() const {
    return R"({"options":{"includePaths":[")" + tree().string() + R"("]}})";
  }

 private:
  test_support::TemporaryFolder home_;
  test_support::TemporaryFolder tree_;
  test_support::TemporaryFolder output_;
};

TEST_F(ScanCommandTest, without_options_only_the_default_folders_are_scanned_and_none_exist_here) {
  // The cases are no argument, an empty object, null options, an unknown member, and an empty
  // array. Each must succeed with an empty array and nothing on standard error.
  for (const auto* arguments :
       {"", "{}", R"({"options":null})", R"({"options":{"mode":"quick"}})", R"({"options":[]})"}) {
    const auto result = invoke(arguments);
    EXPECT_EQ(result.status, 0) << arguments << ": " << result.err;
    EXPECT_EQ(result.out, "[]\n") << arguments;
    EXPECT_EQ(result.err, "") << arguments;
  }
}

TEST_F(ScanCommandTest, malformed_options_exit_with_status_two_and_no_result) {
  // A plug-in exists in the tree. The empty output on status 2 shows that bad options stop the
  // command before any scan result is written.
  fs::create_directories(tree() / "Echo.vst3");
  const std::string folder = "\"" + tree().string() + "\"";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"options":{"includePaths":[)" + folder + R"(],"excludePaths":null}})",
       "`excludePaths` must be an array of strings, found null"},
      {R"({"options":{"includePaths":[)" + folder + R"(,1]}})",
       "`includePaths` must be an array of strings, found an element of type number"},
      {R"({"options":[[)" + folder + R"(],[],[]]})", "expected at most two arrays, found 3 elements"},
      {R"({"options":)" + folder + "}", "expected an object, an array of at most two arrays or null, found string"},
  };
  for (const auto& [arguments, detail] : cases) {
    const auto result = invoke(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
    EXPECT_EQ(result.err, "rackward: invalid argument `options` for command `scan_plugins`: " + detail + "\n")
        << arguments;
  }
}

TEST_F(ScanCommandTest, each_record_has_its_ten_members_in_order_then_its_package) {
  install_catalogue(R"([{"display_name": "Maker Labs", "domain": "makerlabs.com",
    "download_url": "https://makerlabs.com/downloads", "aliases": ["Maker Labs", "makerlabs"]}])");
  make_bundle(tree() / "Studio" / "Echo.vst3", R"(
    <key>CFBundleName</key><string>Echo</string>
    <key>CFBundleShortVersionString</key><string>1.4.2</string>
    <key>CFBundleIdentifier</key><string>com.makerlabs.echo</string>)",
              PlistForm::binary);

  const auto result = invoke(include_tree());
  ASSERT_EQ(result.status, 0) << result.err;
  // The exact bytes are compared: member order, compact form, the catalogue selection line first,
  // then the evidence lines, and a trailing newline.
  EXPECT_EQ(result.out,
            R"([{"name":"Echo","vendor":"Maker Labs","vendor_domain":"makerlabs.com",)"
            R"("reinstall_url":"https://makerlabs.com/downloads","vendor_confidence":100,"vendor_sources":[)"
            R"("selected Maker Labs from plugin_metadata_vendor at confidence 100",)"
            R"("plugin_metadata_vendor: Maker Labs","plugin_metadata_url_or_domain: makerlabs.com",)"
            R"("bundle_identifier: com.makerlabs.echo","install_path: Studio","plugin_name: Echo",)"
            R"("filename: Echo.vst3"],"raw_vendor":"Maker Labs","format":"VST3","version":"1.4.2",)"
            R"("path":")" +
                tree().string() +
                R"(/Studio/Echo.vst3","package":""}])"
                "\n");
}

TEST_F(ScanCommandTest, an_extra_folder_is_walked_once_in_the_spelling_first_given) {
  fs::create_directories(tree() / "Echo.clap");
  std::string shouted = tree().string();
  for (auto& character : shouted) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  // There are four entries: the tree path padded with spaces and doubled slashes, the same path
  // upper-cased, the plain path, and a blank. All but the blank compare equal, so one folder is
  // walked.
  const auto arguments = R"({"options":{"includePaths":[" )" + tree().string() + R"(// ", ")" + shouted + R"(", ")" +
                         tree().string() + R"(", " "]}})";

  const auto result = invoke(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto records = nlohmann::json::parse(result.out);
  ASSERT_EQ(records.size(), 1U);
  // The path keeps the first spelling given, trimmed and without trailing slashes.
  EXPECT_EQ(records[0]["path"], tree().string() + "/Echo.clap");
}

TEST_F(ScanCommandTest, names_that_are_not_utf8_are_shown_with_replacement_characters) {
  make_bundle(tree() / "Maker\xff" / "Echo.clap", "<key>CFBundleName</key><string>Echo</string>", PlistForm::xml);
  // A folder whose own name is not UTF-8 yields no record. A non-UTF-8 name higher up stays in the
  // path, with U+FFFD in its place.
  fs::create_directories(tree() / "Bad\xfe.clap");

  const auto result = invoke(include_tree());
  ASSERT_EQ(result.status, 0) << result.err;
  const auto records = nlohmann::json::parse(result.out);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0]["path"], tree().string() + "/Maker\xef\xbf\xbd/Echo.clap");
  EXPECT_EQ(records[0]["format"], "CLAP");
}

TEST_F(ScanCommandTest, without_options_the_plugin_folders_in_the_home_folder_are_scanned) {
  write_file(home() / ".vst3" / "A.vst3" / "Contents" / "x86_64-linux" / "A.so", "vst3 module");
  write_file(home() / ".clap" / "B.clap", "clap module");
  write_file(home() / ".vst" / "C.so", "vst module");

  const auto result = invoke();
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> found;
  for (const auto& record : nlohmann::json::parse(result.out)) {
    const auto path = record["path"].get<std::string>();
    // Only records below the temporary home are checked, since other default folders may hold
    // plug-ins on the test machine.
    if (path.starts_with(home().string() + "/")) {
      found.push_back(record["format"].get<std::string>() + " " + record["name"].get<std::string>() + " " +
                      path.substr(home().string().size() + 1));
      // Neither the home folder's names nor the plug-in folders' are evidence of a maker.
      const auto sources = record["vendor_sources"].get<std::vector<std::string>>();
      // The install-path evidence is reduced to "/".
      EXPECT_NE(std::find(sources.begin(), sources.end(), "install_path: /"), sources.end()) << path;
    }
  }
  // The expected order follows the Linux root order: VST3 folders, then VST, then CLAP.
  EXPECT_EQ(found, (std::vector<std::string>{"VST3 A .vst3/A.vst3", "VST C .vst/C.so", "CLAP B .clap/B.clap"}));
}

TEST_F(ScanCommandTest, a_catalogue_cache_left_under_library_by_an_earlier_build_is_moved_and_used) {
  // No catalogue is installed in the data folder. So "Maker Labs" can only come from this earlier
  // cache, reached through the alias "echomaker" and the folder EchoMaker.
  const auto earlier = home() / "Library" / "Application Support" / "Rackward" / "vendor_aliases.json";
  write_file(earlier, R"([{"display_name": "Maker Labs", "domain": "makerlabs.com",
    "download_url": "https://makerlabs.com/downloads", "aliases": ["Maker Labs", "echomaker"]}])");
  fs::create_directories(tree() / "EchoMaker" / "Echo.clap");

  const auto result = invoke(include_tree());
  ASSERT_EQ(result.status, 0) << result.err;
  const auto records = nlohmann::json::parse(result.out);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0]["vendor"], "Maker Labs");
  EXPECT_TRUE(fs::exists(data_folder() / "vendor_aliases.json"));
  // After the move, the whole Library tree created for the test is gone, not just the file.
  EXPECT_FALSE(fs::exists(home() / "Library"));
}

}  // namespace
}  // namespace rackward
