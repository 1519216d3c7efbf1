// Scan options, path comparison forms, exclusion and the scan roots.
#include "scanner/scan_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/linux_plugin_folders.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/scan_paths.hpp"
#include "scanner/scan_roots.hpp"

namespace rackward {
namespace {

using Paths = std::vector<std::string>;

TEST(ScanOptionsTest, every_accepted_shape_gives_its_two_lists) {
  struct Case {
    std::string json;
    Paths include_paths;
    Paths exclude_paths;
  };
  // Accepted shapes are null, an object whose unknown members are ignored and whose missing lists
  // stay empty, and an array of up to two arrays, taken as include then exclude.
  const Case cases[] = {
      {"null", {}, {}},
      {"{}", {}, {}},
      {R"({"mode":"full","other":[1]})", {}, {}},
      {R"({"includePaths":["/a","/b"]})", {"/a", "/b"}, {}},
      {R"({"excludePaths":["/x"],"includePaths":[]})", {}, {"/x"}},
      {"[]", {}, {}},
      {R"([["/a"]])", {"/a"}, {}},
      {R"([["/a"],["/x","/y"]])", {"/a"}, {"/x", "/y"}},
  };
  for (const auto& [json, include_paths, exclude_paths] : cases) {
    const auto decoded = decode_scan_options(nlohmann::json::parse(json));
    // The decoder returns a result that carries either the options or an error text, never both.
    ASSERT_TRUE(decoded.ok()) << json << ": " << decoded.error();
    EXPECT_EQ(decoded.value().include_paths, include_paths) << json;
    EXPECT_EQ(decoded.value().exclude_paths, exclude_paths) << json;
  }
}

TEST(ScanOptionsTest, a_wrongly_typed_member_or_shape_rejects_the_whole_options) {
  struct Case {
    std::string json;
    std::string error;
  };
  // A single wrong member fails the whole decode, and the exact texts are checked. In the array
  // form, element 0 is named `includePaths` and element 1 `excludePaths`. A NUL inside a path
  // string is rejected, with the element's index counted from 0.
  const Case cases[] = {
      {R"({"includePaths":["/a"],"excludePaths":null})", "`excludePaths` must be an array of strings, found null"},
      {R"({"includePaths":"/a"})", "`includePaths` must be an array of strings, found string"},
      {R"({"includePaths":["/a",3]})", "`includePaths` must be an array of strings, found an element of type number"},
      {R"([[],[],[]])", "expected at most two arrays, found 3 elements"},
      {R"([null])", "element 0 (`includePaths`) must be an array of strings, found null"},
      {R"([[],[{}]])", "element 1 (`excludePaths`) must be an array of strings, found an element of type object"},
      {R"("/a")", "expected an object, an array of at most two arrays or null, found string"},
      {"true", "expected an object, an array of at most two arrays or null, found boolean"},
      {R"({"excludePaths":["/a","/b\u0000/c"]})", "`excludePaths` element 1 is a path with a NUL character"},
  };
  for (const auto& [json, error] : cases) {
    const auto decoded = decode_scan_options(nlohmann::json::parse(json));
    ASSERT_FALSE(decoded.ok()) << json;
    EXPECT_EQ(decoded.error(), error) << json;
  }
}

TEST(ScanPathsTest, the_comparison_form_is_trimmed_slashed_unslashed_and_lower_case) {
  // The cases show the rules. Unicode spaces such as U+00A0 and U+3000 are trimmed. Backslashes
  // become slashes. Trailing slashes are dropped, but a lone root stays "/". Letters are
  // lower-cased beyond ASCII too, so Ö becomes ö. "~" is not expanded, and the empty string stays
  // empty.
  const std::pair<std::string, std::string> cases[] = {
      {" /Library/Audio/Plug-Ins/VST/ ", "/library/audio/plug-ins/vst"},
      {"C:\\Plugins\\VST3\\", "c:/plugins/vst3"},
      {"/", "/"},
      {"///", "/"},
      {"/a///", "/a"},
      {"\u00a0/\u00d6laf\u3000", "/\u00f6laf"},
      {"~/Plugins", "~/plugins"},
      {"", ""},
  };
  for (const auto& [path, form] : cases) EXPECT_EQ(normalize_path_for_compare(path), form) << path;
}

TEST(ScanPathsTest, unique_paths_drop_blanks_and_repeats_and_keep_the_first_order) {
  // The second "/users/me/plugins/" and "/b" repeat earlier entries in another form and are
  // dropped. Blanks vanish, and the survivors appear in comparison form, in first-seen order.
  EXPECT_EQ(normalized_unique_paths({"/Users/Me/Plugins", " ", "/users/me/plugins/", "", "/B", "/a", "/b"}),
            (Paths{"/users/me/plugins", "/b", "/a"}));
}

TEST(ScanPathsTest, tens_of_thousands_of_include_paths_resolve_to_their_unique_folders) {
  // Every path given twice, once in capitals: the repeat test must not search a growing list.
  constexpr std::size_t count = 30'000;
  Paths paths;
  for (std::size_t index = 0; index < count; ++index) {
    paths.push_back("/plugins/folder" + std::to_string(index));
    paths.push_back("/PLUGINS/FOLDER" + std::to_string(index) + "/");
  }
  // Each folder keeps the first spelling given, so the lower-case path survives, not its
  // capitalised twin.
  const auto folders = unique_folders_to_walk(paths);
  ASSERT_EQ(folders.size(), count);
  EXPECT_EQ(folders.front(), "/plugins/folder0");
  EXPECT_EQ(folders.back(), "/plugins/folder29999");
  EXPECT_EQ(normalized_unique_paths(paths).size(), count);
}

TEST(ScanPathsTest, an_exclude_entry_covers_its_folder_and_below_but_not_a_sibling_with_the_same_prefix) {
  // The excludes are normalised as they are in a scan: "\\TMP\\Foo" becomes "/tmp/foo".
  const auto excludes = normalized_unique_paths({" /Library/Audio/Plug-Ins/VST/ ", "\\TMP\\Foo", "/"});
  // A match must end at a separator or at the end of the path, so "/tmp/foobar" and ".../VST3"
  // fall outside. Case is ignored, and a non-UTF-8 name below an excluded folder is still covered.
  const std::pair<std::string, bool> cases[] = {
      {"/Library/Audio/Plug-Ins/VST", true},
      {"/Library/Audio/Plug-Ins/VST/Maker/Echo.vst", true},
      {"/Library/Audio/Plug-Ins/VST3", false},
      {"/Library/Audio/Plug-Ins/VST3/Echo.vst3", false},
      {"/tmp/foo", true},
      {"/tmp/FOO/bar", true},
      {"/tmp/foobar", false},
      {"/", true},
      {"/tmp", false},
      {"/tmp/foo/\xff", true},
  };
  for (const auto& [path, excluded] : cases) EXPECT_EQ(path_is_excluded(path, excludes), excluded) << path;
  // An empty exclude list excludes nothing, not even the root.
  EXPECT_FALSE(path_is_excluded("/", {}));
}

TEST(ScanRootsTest, the_default_roots_come_first_then_five_roots_per_extra_folder_in_the_case_the_user_gave) {
  // The two include spellings of the same folder give one folder in its first spelling, and the
  // blank is dropped. "~/X" is kept as written.
  const auto plan = resolve_scan_roots(
      ScanOptions{{"/Users/Me/Plugins/", " ", "/users/me/plugins", "~/X"}, {"/Skip/", "/skip", "  "}},
      macos_plugin_folders());
  std::vector<std::string> roots;
  for (const auto& root : plan.roots) {
    roots.push_back(root.folder + " " + std::string(root.format.name) + " " + std::string(root.format.extension));
  }
  // The five macOS default folders come first, one per format. Each extra folder is then walked
  // once for every format, in the same format order.
  EXPECT_EQ(roots, (Paths{
                       "/Library/Audio/Plug-Ins/VST3 VST3 .vst3",
                       "/Library/Audio/Plug-Ins/VST VST .vst",
                       "/Library/Audio/Plug-Ins/Components AU .component",
                       "/Library/Audio/Plug-Ins/CLAP CLAP .clap",
                       "/Library/Application Support/Avid/Audio/Plug-Ins AAX .aaxplugin",
                       "/Users/Me/Plugins VST3 .vst3",
                       "/Users/Me/Plugins VST .vst",
                       "/Users/Me/Plugins AU .component",
                       "/Users/Me/Plugins CLAP .clap",
                       "/Users/Me/Plugins AAX .aaxplugin",
                       "~/X VST3 .vst3",
                       "~/X VST .vst",
                       "~/X AU .component",
                       "~/X CLAP .clap",
                       "~/X AAX .aaxplugin",
                   }));
  // The excludes end up deduplicated and in comparison form, with the blank entry removed.
  EXPECT_EQ(plan.excludes, (Paths{"/skip"}));
}

TEST(ScanRootsTest, on_linux_an_extra_folder_is_walked_for_every_form_after_the_linux_folders) {
  const auto plan =
      resolve_scan_roots(ScanOptions{{"/Media/Plugins"}, {}}, linux_plugin_folders({.home = "/home/ann"}));
  std::vector<std::string> roots;
  for (const auto& root : plan.roots) {
    roots.push_back(root.folder + " " + std::string(root.format.name) + " " + std::string(root.format.extension));
  }
  // Linux defaults are grouped by format, each over /usr/lib, /usr/local/lib and the home folder.
  // VST appears as both .so and .vst, over both the vst and lxvst folders. The extra folder is
  // walked for all seven forms, including AU and AAX, which have no Linux default folder.
  EXPECT_EQ(roots,
            (Paths{
                "/usr/lib/vst3 VST3 .vst3",     "/usr/local/lib/vst3 VST3 .vst3", "/home/ann/.vst3 VST3 .vst3",
                "/usr/lib/vst VST .so",         "/usr/local/lib/vst VST .so",     "/home/ann/.vst VST .so",
                "/usr/lib/lxvst VST .so",       "/usr/local/lib/lxvst VST .so",   "/home/ann/.lxvst VST .so",
                "/usr/lib/vst VST .vst",        "/usr/local/lib/vst VST .vst",    "/home/ann/.vst VST .vst",
                "/usr/lib/lxvst VST .vst",      "/usr/local/lib/lxvst VST .vst",  "/home/ann/.lxvst VST .vst",
                "/usr/lib/clap CLAP .clap",     "/usr/local/lib/clap CLAP .clap", "/home/ann/.clap CLAP .clap",
                "/usr/lib/lv2 LV2 .lv2",        "/usr/local/lib/lv2 LV2 .lv2",    "/home/ann/.lv2 LV2 .lv2",
                "/Media/Plugins VST3 .vst3",    "/Media/Plugins VST .so",         "/Media/Plugins VST .vst",
                "/Media/Plugins AU .component", "/Media/Plugins CLAP .clap",      "/Media/Plugins AAX .aaxplugin",
                "/Media/Plugins LV2 .lv2",
            }));
}

}  // namespace
}  // namespace rackward
