// The scan over fixture trees: walk order, recognition, exclusions, links, nested bundles and the
// records built from each bundle's metadata.
#include "scanner/scan_plugins.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "common/file_reading.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/vendor_evidence.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::make_bundle;
using test_support::PlistForm;
using test_support::write_file;
using test_support::xml_plist;

// Three vendors for the scan to match against. Quiet Corner has an empty domain and an empty
// download address, which the empty-domain test relies on. The tests expect the alias lists to be
// what metadata vendors and bundle identifiers such as com.makerlabs.echo are matched with.
constexpr std::string_view test_catalogue = R"([
  {"display_name": "Maker Labs", "domain": "makerlabs.com", "download_url": "https://makerlabs.com/downloads",
   "aliases": ["Maker Labs", "makerlabs.com", "makerlabs"]},
  {"display_name": "LANDR", "domain": "landr.com", "download_url": "https://landr.com/plugins",
   "aliases": ["LANDR", "landr.com"]},
  {"display_name": "Quiet Corner", "domain": "", "download_url": "", "aliases": ["Quiet Corner", "quietcorner"]}
])";

// The fallback base for reinstall_url. The tests expect "?q=" and the percent-encoded words ending
// in " plugin" to be appended when the chosen vendor supplies no download address.
constexpr std::string_view search_page = "https://search.example/search";

// Each test gets a fresh tree to fill and its own catalogue file. Scans use the macOS formats with
// no default folders unless a test changes them, so only the tree is walked.
class ScanTest : public ::testing::Test {
 protected:
  // catalogue_folder_ is declared before catalogue_, so it is already constructed whenever this
  // lambda runs; reordering the members would break that. The catalogue file itself is written in
  // the body, after catalogue_ exists.
  ScanTest()
      : catalogue_([this] {
          CatalogueSearchPlaces places;
          places.cache_file = catalogue_folder_.path() / "vendor_aliases.json";
          return places;
        }) {
    write_file(catalogue_folder_.path() / "vendor_aliases.json", test_catalogue);
  }

  [[nodiscard]] const fs::path& tree() const { return tree_.path(); }

  // Scans the tree as the only given root, with the exclusions passed straight through to
  // ScanOptions.
  std::vector<Plugin> scan(std::vector<std::string> exclude_paths = {}) {
    return scan_plugins(ScanOptions{{tree().string()}, std::move(exclude_paths)}, folders_, catalogue_, search_page);
  }

  // The formats of a platform, without its default folders, so that only the tree is walked.
  void use_formats_of(const PluginFolders& platform) { folders_ = PluginFolders{platform.formats, {}}; }
  // Adds a second root beside the tree, walked for the one format given; the two-roots test uses
  // it to make the same folder a root twice.
  void add_default_folder(std::string folder, const PluginFormat& format) {
    folders_.default_folders.push_back({std::move(folder), format});
  }

  // "FORMAT path-below-the-tree" for every record, in result order.
  std::vector<std::string> scanned_paths(std::vector<std::string> exclude_paths = {}) {
    // The expectation fails for any record outside the tree, because stripping the prefix from
    // such a path would give a meaningless line.
    std::vector<std::string> lines;
    const auto prefix = tree().string() + "/";
    for (const auto& plugin : scan(std::move(exclude_paths))) {
      EXPECT_TRUE(plugin.path.starts_with(prefix)) << plugin.path;
      lines.push_back(plugin.format + " " + plugin.path.substr(prefix.size()));
    }
    return lines;
  }

  // Returns a default Plugin when the scan finds nothing, so the checks that follow a failed size
  // check read empty fields rather than an empty vector.
  Plugin scan_one() {
    const auto plugins = scan();
    EXPECT_EQ(plugins.size(), 1U);
    return plugins.empty() ? Plugin{} : plugins.front();
  }

 private:
  test_support::TemporaryFolder tree_;
  test_support::TemporaryFolder catalogue_folder_;
  VendorCatalogueCache catalogue_;
  // Starts from the macOS formats with no default folders; use_formats_of and add_default_folder
  // replace or extend this per test.
  PluginFolders folders_{macos_plugin_folders().formats, {}};
};

// The names of a folder's entries in the order the directory listing gives them.
std::vector<std::string> listing_order(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// The expectation loops over formats on the outside and listing order inside. For example, with
// Delta.vst3 listed before Alpha.vst3, both VST3 lines come first in that order, ahead of any CLAP
// or AU line.
TEST_F(ScanTest, results_come_grouped_by_format_and_in_listing_order_within_a_root) {
  for (const auto* name : {"Delta.vst3", "Alpha.vst3", "Gamma.clap", "Beta.component", "Echo.vst", "Zeta.aaxplugin"}) {
    fs::create_directories(tree() / name);
  }
  std::vector<std::string> expected;
  for (const auto& format : macos_plugin_folders().formats) {
    for (const auto& name : listing_order(tree())) {
      if (name.ends_with(format.extension)) expected.push_back(std::string(format.name) + " " + name);
    }
  }
  EXPECT_EQ(scanned_paths(), expected);
}

// A single file counts, and the ending is matched in any case, so Single.VST3 is VST3. The
// expected lines show that Nested.vst3 inside Outer.vst3 is not reported. The VST3 walk does enter
// Wrapper.component, which is not a VST3, and reports Inner.vst3. Lines are sorted because order
// is checked elsewhere.
TEST_F(ScanTest, recognition_goes_by_the_ending_in_any_case_and_never_enters_a_recognised_plugin) {
  write_file(tree() / "Single.VST3", "a single-file plug-in");
  make_bundle(tree() / "Outer.vst3", "", PlistForm::xml);
  fs::create_directories(tree() / "Outer.vst3" / "Contents" / "Nested.vst3");
  fs::create_directories(tree() / "Wrapper.component" / "Contents" / "Inner.vst3");
  fs::create_directories(tree() / "Maker" / "Deep" / "Echo.clap");
  write_file(tree() / "notes.txt", "not a plug-in");

  auto lines = scanned_paths();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "AU Wrapper.component",
                       "CLAP Maker/Deep/Echo.clap",
                       "VST3 Outer.vst3",
                       "VST3 Single.VST3",
                       "VST3 Wrapper.component/Contents/Inner.vst3",
                   }));
}

TEST_F(ScanTest, shared_objects_are_vst_plugins_on_linux_only_and_never_those_inside_other_bundles) {
  fs::create_directories(tree() / "A.vst3" / "Contents" / "x86_64-linux");
  write_file(tree() / "A.vst3" / "Contents" / "x86_64-linux" / "A.so", "vst3 module");
  write_file(tree() / "B.clap", "clap module");
  write_file(tree() / "C.so", "vst module");
  write_file(tree() / "Maker" / "D.so", "vst module");
  write_file(tree() / "Maker" / "E.vst3", "single-file vst3");
  write_file(tree() / "F.lv2" / "F.so", "lv2 module");
  write_file(tree() / "G.vst" / "Contents" / "G.so", "inside a macOS bundle");
  write_file(tree() / "H.component" / "Contents" / "H.so", "inside a macOS bundle");
  const std::pair<PluginFolders, std::vector<std::string>> cases[] = {
      {linux_plugin_folders({}),
       {"AU H.component", "CLAP B.clap", "VST C.so", "VST G.vst", "VST Maker/D.so", "VST3 A.vst3",
        "VST3 Maker/E.vst3"}},
      {macos_plugin_folders(), {"AU H.component", "CLAP B.clap", "VST G.vst", "VST3 A.vst3", "VST3 Maker/E.vst3"}},
  };
  for (const auto& [platform, expected] : cases) {
    use_formats_of(platform);
    auto lines = scanned_paths();
    std::sort(lines.begin(), lines.end());
    // The format count in the message tells which of the two platforms failed.
    EXPECT_EQ(lines, expected) << platform.formats.size() << " formats";
  }
}

// With no bundle metadata, the name is the file name without ".so", the version is "Unknown", and
// the last evidence line quotes the file name.
TEST_F(ScanTest, a_shared_object_is_named_after_its_file_without_the_ending) {
  use_formats_of(linux_plugin_folders({}));
  write_file(tree() / "Surge XT.so", "vst module");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Surge XT");
  EXPECT_EQ(plugin.format, "VST");
  EXPECT_EQ(plugin.version, "Unknown");
  EXPECT_EQ(plugin.vendor_sources.back(), "filename: Surge XT.so");
}

// The exclusions are matched after trimming spaces and a trailing slash, in any case, and with a
// backslash taken as a separator. " …/SKIP/ " removes Skip and everything below it. Skipper shares
// the text "Skip" but is kept, so matching goes by whole path components.
TEST_F(ScanTest, an_excluded_folder_is_neither_reported_nor_entered_while_its_siblings_are) {
  fs::create_directories(tree() / "Skip" / "Hidden.vst3");
  fs::create_directories(tree() / "Skipper" / "Shown.vst3");
  fs::create_directories(tree() / "Excluded.vst3");
  const auto lines = scanned_paths({" " + (tree() / "SKIP").string() + "/ ", tree().string() + "\\excluded.vst3"});
  EXPECT_EQ(lines, (std::vector<std::string>{"VST3 Skipper/Shown.vst3"}));
}

// loop/back points at loop itself and loop/top points at the tree; both lead to an ancestor and
// are not entered. The Maker link leads outside the tree and is followed, and its plugin is
// reported under the link's path.
TEST_F(ScanTest, a_link_back_to_an_ancestor_is_not_entered_but_every_other_link_is_followed) {
  const test_support::TemporaryFolder elsewhere;
  fs::create_directories(elsewhere.path() / "Maker" / "Far.clap");
  fs::create_directories(tree() / "loop" / "Echo.clap");
  fs::create_directory_symlink(tree() / "loop", tree() / "loop" / "back");
  fs::create_directory_symlink(tree(), tree() / "loop" / "top");
  fs::create_directory_symlink(elsewhere.path() / "Maker", tree() / "loop" / "Maker");

  auto lines = scanned_paths();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"CLAP loop/Echo.clap", "CLAP loop/Maker/Far.clap"}));
}

// Echo.clap can be reached at three paths: through loop, through the alias link, and as
// Linked.clap. Only the one the walk meets first is kept. The assertion checks that all three
// names were actually listed before the first is picked.
TEST_F(ScanTest, a_plugin_reached_at_several_paths_is_listed_once_at_the_path_found_first) {
  fs::create_directories(tree() / "loop" / "Echo.clap");
  fs::create_directory_symlink(tree() / "loop", tree() / "alias");
  fs::create_symlink(tree() / "loop" / "Echo.clap", tree() / "Linked.clap");
  // The walk's own order: a record per path, as the folder lists its entries.
  std::vector<std::string> paths;
  for (const auto& name : listing_order(tree())) {
    if (name == "Linked.clap") paths.push_back("CLAP Linked.clap");
    if (name == "loop" || name == "alias") paths.push_back("CLAP " + name + "/Echo.clap");
  }
  ASSERT_EQ(paths.size(), 3U);
  EXPECT_EQ(scanned_paths(), (std::vector<std::string>{paths.front()}));
}

// Echo.vst3 is reported once for each root, which gives two VST3 lines. Echo.clap, a link to the
// same folder, is still reported under CLAP, so duplicates are only dropped within a format and a
// root.
TEST_F(ScanTest, the_same_path_under_two_roots_stays_twice_and_one_plugin_in_two_formats_stays_in_both) {
  fs::create_directories(tree() / "Echo.vst3");
  fs::create_directory_symlink(tree() / "Echo.vst3", tree() / "Echo.clap");
  add_default_folder(tree().string(), macos_plugin_folders().formats.front());
  const auto echo = (tree() / "Echo").string();
  std::vector<std::string> lines;
  for (const auto& plugin : scan()) lines.push_back(plugin.format + " " + plugin.path);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"VST3 " + echo + ".vst3", "VST3 " + echo + ".vst3", "CLAP " + echo + ".clap"}));
}

// If the walk entered every path, this tree would take 2^40 visits and never finish. Entering each
// real folder once keeps it to 41 folders.
TEST_F(ScanTest, links_that_fan_out_lead_to_each_folder_once_so_the_walk_stays_linear) {
  // Folder i holds two links to folder i+1: 2^40 paths, but only 41 real folders.
  constexpr int depth = 40;
  for (int level = 0; level <= depth; ++level) fs::create_directories(tree() / ("d" + std::to_string(level)));
  for (int level = 0; level < depth; ++level) {
    const auto folder = tree() / ("d" + std::to_string(level));
    const auto next = tree() / ("d" + std::to_string(level + 1));
    fs::create_directory_symlink(next, folder / "left");
    fs::create_directory_symlink(next, folder / "right");
  }
  fs::create_directories(tree() / ("d" + std::to_string(depth)) / "Echo.clap");

  const auto lines = scanned_paths();

  // Reached where it lies and along the first chain of links that leads to it, and listed once.
  ASSERT_EQ(lines.size(), 1U);
}

// The byte \xff cannot be decoded, so it shows as U+FFFD (EF BF BD in UTF-8) in both the path and
// the evidence. An exclusion written with that character, in lower case, still matches the Desk
// folder.
TEST_F(ScanTest, names_that_are_not_utf8_are_walked_and_shown_with_replacement_characters) {
  make_bundle(tree() / "Desk\xff" / "Echo.vst3", "<key>CFBundleName</key><string>Echo</string>", PlistForm::xml);
  fs::create_directories(tree() / "Bad\xfe.vst3");

  const auto plugins = scan();
  ASSERT_EQ(plugins.size(), 1U);
  EXPECT_EQ(plugins[0].path, tree().string() + "/Desk\xef\xbf\xbd/Echo.vst3");
  EXPECT_EQ(plugins[0].vendor_sources,
            (std::vector<std::string>{"install_path: Desk\xef\xbf\xbd", "plugin_name: Echo", "filename: Echo.vst3"}));
  const auto excluded = scan({tree().string() + "/desk\xef\xbf\xbd"});
  EXPECT_TRUE(excluded.empty());
}

// The " x64" suffix is dropped from the name. With no vendor found, confidence is 0 and
// reinstall_url is the search page queried for "Echo plugin". The install_path evidence is the
// tree folder's own name, because the bundle sits directly in it.
TEST_F(ScanTest, a_bundle_without_metadata_falls_back_to_its_file_name) {
  fs::create_directories(tree() / "Echo x64.vst3");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Echo");
  EXPECT_EQ(plugin.version, "Unknown");
  EXPECT_EQ(plugin.raw_vendor, "");
  EXPECT_EQ(plugin.vendor, "Unknown vendor");
  EXPECT_EQ(plugin.vendor_confidence, 0);
  EXPECT_EQ(plugin.reinstall_url, "https://search.example/search?q=Echo%20plugin");
  const auto folder = tree().filename().string();
  EXPECT_EQ(plugin.vendor_sources,
            (std::vector<std::string>{"install_path: " + folder, "plugin_name: Echo", "filename: Echo x64.vst3"}));
}

// Runs the metadata tests once with an XML Info.plist and once with a binary one.
class ScanFormTest : public ScanTest, public ::testing::WithParamInterface<PlistForm> {};

// The first AudioComponents entry's name and manufacturer win over CFBundleDisplayName and
// CFBundleName. The manufacturer is trimmed to "Maker Labs". The blank short version is skipped,
// so " 2.1 " from CFBundleVersion is trimmed and used. The catalogue match supplies the domain and
// download address at confidence 100, and the selection line comes first among the evidence.
TEST_P(ScanFormTest, an_audio_unit_description_gives_the_name_and_the_manufacturer) {
  make_bundle(tree() / "Maker" / "Echo.component", R"(
    <key>AudioComponents</key>
    <array><dict><key>name</key><string>Maker Labs: Echo</string>
      <key>manufacturer</key><string> Maker Labs </string></dict></array>
    <key>CFBundleDisplayName</key><string>Display</string>
    <key>CFBundleName</key><string>Bundle</string>
    <key>CFBundleShortVersionString</key><string>  </string>
    <key>CFBundleVersion</key><string> 2.1 </string>
    <key>CFBundleIdentifier</key><string>com.example.echo</string>)",
              GetParam());
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Maker Labs: Echo");
  EXPECT_EQ(plugin.raw_vendor, "Maker Labs");
  EXPECT_EQ(plugin.version, "2.1");
  EXPECT_EQ(plugin.format, "AU");
  EXPECT_EQ(plugin.vendor, "Maker Labs");
  EXPECT_EQ(plugin.vendor_domain, "makerlabs.com");
  EXPECT_EQ(plugin.reinstall_url, "https://makerlabs.com/downloads");
  EXPECT_EQ(plugin.vendor_confidence, 100);
  EXPECT_EQ(plugin.vendor_sources, (std::vector<std::string>{
                                       "selected Maker Labs from plugin_metadata_vendor at confidence 100",
                                       "plugin_metadata_vendor: Maker Labs",
                                       "bundle_identifier: com.example.echo",
                                       "install_path: Maker",
                                       "plugin_name: Maker Labs: Echo",
                                       "filename: Echo.component",
                                   }));
}

TEST_P(ScanFormTest, a_known_bundle_identifier_gives_vendor_and_domain_and_keeps_module_addresses_out) {
  make_bundle(tree() / "Echo.vst3", R"(
    <key>AudioComponents</key><array><string>first is no dictionary</string></array>
    <key>CFBundleName</key><string>Echo</string>
    <key>CFBundleIdentifier</key><string>com.makerlabs.echo</string>)",
              GetParam());
  write_file(tree() / "Echo.vst3" / "Contents" / "moduleinfo.json",
             R"({"URL": "https://other.example", "Vendor": "Other", "Version": "3.0"})");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Echo");
  EXPECT_EQ(plugin.raw_vendor, "Maker Labs");
  EXPECT_EQ(plugin.version, "3.0");
  EXPECT_EQ(plugin.vendor_domain, "makerlabs.com");
  EXPECT_EQ(plugin.vendor_sources[1], "plugin_metadata_vendor: Maker Labs");
  EXPECT_EQ(plugin.vendor_sources[2], "plugin_metadata_url_or_domain: makerlabs.com");
}

INSTANTIATE_TEST_SUITE_P(BothForms, ScanFormTest, ::testing::Values(PlistForm::xml, PlistForm::binary));

// The identifier matches Quiet Corner, whose catalogue domain is empty, and the module file's URL
// does not fill that gap. reinstall_url falls back to the search page with the vendor and plugin
// name, "Quiet Corner Echo plugin".
TEST_F(ScanTest, an_empty_catalogue_domain_keeps_the_module_information_from_supplying_one) {
  make_bundle(tree() / "Echo.clap", "<key>CFBundleIdentifier</key><string>org.quietcorner.echo</string>",
              PlistForm::binary);
  write_file(tree() / "Echo.clap" / "Contents" / "moduleinfo.json", R"({"URL": "https://other.example"})");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.raw_vendor, "Quiet Corner");
  EXPECT_EQ(plugin.vendor_domain, "");
  EXPECT_EQ(plugin.reinstall_url, "https://search.example/search?q=Quiet%20Corner%20Echo%20plugin");
}

TEST_F(ScanTest, the_first_module_information_file_fills_what_it_can_and_the_second_the_rest) {
  const auto bundle = tree() / "Echo.vst3";
  write_file(bundle / "Contents" / "moduleinfo.json",
             R"({"URL": "no-dot-here", "url": "https://skipped.example", "vendor": 7, "company": " First Co ",
                 "Version": " "})");
  write_file(bundle / "Contents" / "Resources" / "moduleinfo.json",
             R"({"Website": "http://www.Second.example/page", "Vendor": "Second Co", "version": "4.5"})");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.raw_vendor, "First Co");
  EXPECT_EQ(plugin.version, "4.5");
  EXPECT_EQ(plugin.vendor, "First Co");
  EXPECT_EQ(plugin.vendor_domain, "second.example");
  EXPECT_EQ(plugin.vendor_confidence, 35);
  EXPECT_EQ(plugin.reinstall_url, "https://second.example");
}

// A truncated plist, an unterminated JSON object and a JSON array each add nothing. The name falls
// back to the bundle's file name and the version stays "Unknown".
TEST_F(ScanTest, unreadable_or_malformed_metadata_contributes_nothing) {
  const auto bundle = tree() / "Echo.vst3";
  write_file(bundle / "Contents" / "Info.plist", "<plist><dict><key>CFBundleName</key>");
  write_file(bundle / "Contents" / "moduleinfo.json", R"({"Vendor": "Broken",)");
  write_file(bundle / "Contents" / "Resources" / "moduleinfo.json", R"(["Vendor", "List"])");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Echo");
  EXPECT_EQ(plugin.raw_vendor, "");
  EXPECT_EQ(plugin.version, "Unknown");
}

std::string repeated(std::string_view text, int times) {
  std::string result;
  for (int time = 0; time < times; ++time) result += text;
  return result;
}

// Sorted by name because listing order is not fixed. Only Padded, at exactly
// metadata_file_size_limit, is read and named Hostile; every other bundle keeps its folder name.
// That covers Large at one byte over the limit, Sparse enlarged to 1 GiB, 5,000 nested arrays in
// Deep, 5,000 nested JSON arrays in Nested, and the Shared plist.
TEST_F(ScanTest, metadata_that_would_expand_nest_or_weigh_without_bound_is_read_as_absent) {
  // Each bundle would name itself Hostile if its metadata were read.
  const auto named = xml_plist("<key>CFBundleName</key><string>Hostile</string>");
  write_file(tree() / "Shared.vst3" / "Contents" / "Info.plist", test_support::shared_reference_plist(40));
  write_file(tree() / "Deep.vst3" / "Contents" / "Info.plist",
             xml_plist("<key>CFBundleName</key><string>Hostile</string><key>x</key>" + repeated("<array>", 5'000) +
                       repeated("</array>", 5'000)));
  write_file(tree() / "Large.vst3" / "Contents" / "Info.plist",
             named + std::string(metadata_file_size_limit + 1 - named.size(), ' '));
  write_file(tree() / "Sparse.vst3" / "Contents" / "Info.plist", named);
  fs::resize_file(tree() / "Sparse.vst3" / "Contents" / "Info.plist", 1ULL << 30U);
  write_file(tree() / "Nested.vst3" / "Contents" / "moduleinfo.json",
             R"({"Vendor": "Hostile", "x": )" + std::string(5'000, '[') + std::string(5'000, ']') + "}");
  // At the size limit a file is still read.
  write_file(tree() / "Padded.vst3" / "Contents" / "Info.plist",
             named + std::string(metadata_file_size_limit - named.size(), ' '));

  auto plugins = scan();
  std::sort(plugins.begin(), plugins.end(),
            [](const Plugin& left, const Plugin& right) { return left.name < right.name; });
  std::vector<std::string> summary;
  for (const auto& plugin : plugins) summary.push_back(plugin.name + " " + plugin.raw_vendor + " " + plugin.version);
  EXPECT_EQ(summary, (std::vector<std::string>{"Deep  Unknown", "Hostile  Unknown", "Large  Unknown", "Nested  Unknown",
                                               "Shared  Unknown", "Sparse  Unknown"}));
}

// Info.plist is a folder, moduleinfo.json is a FIFO that would wait for a writer if opened for
// reading, and the Resources file links to the endless /dev/zero. The scan must pass over all
// three and still return the bundle named from its folder.
TEST_F(ScanTest, metadata_files_that_are_not_regular_files_are_skipped_without_blocking_the_scan) {
  const auto contents = tree() / "Echo.vst3" / "Contents";
  fs::create_directories(contents / "Info.plist");
  ASSERT_EQ(::mkfifo((contents / "moduleinfo.json").c_str(), 0600), 0);
  fs::create_directories(contents / "Resources");
  fs::create_symlink("/dev/zero", contents / "Resources" / "moduleinfo.json");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "Echo");
  EXPECT_EQ(plugin.version, "Unknown");
}

// A folder named LandR in mixed case, or a bundle name starting LANDR, sets the vendor to LANDR at
// confidence 98. The second evidence line records that known-product-line match.
TEST_F(ScanTest, a_landr_folder_or_name_puts_landr_first_among_the_evidence) {
  fs::create_directories(tree() / "LandR" / "Chorus.vst3");
  make_bundle(tree() / "LANDR FX Voice.clap", "<key>CFBundleName</key><string>landr fx voice</string>", PlistForm::xml);
  for (const auto& plugin : scan()) {
    EXPECT_EQ(plugin.vendor, "LANDR") << plugin.path;
    EXPECT_EQ(plugin.vendor_confidence, 98) << plugin.path;
    ASSERT_GE(plugin.vendor_sources.size(), 2U);
    EXPECT_EQ(plugin.vendor_sources[1], "known_product_line_or_path: LANDR") << plugin.path;
  }
}

// The expected results show the rules. "/" means no folder qualifies, and nullopt is given for a
// drive-letter path or a bare file name. "." and ".." are returned as written, and " Maker Co " is
// trimmed. Home folders are matched in any case and with or without a trailing slash, and
// /home/<user> and /Users/<user> count as homes even when no home is given. /srv/people/samuel is
// not inside /srv/people/sam, so homes are compared by whole components. Under a relative path,
// home/sam is just another folder.
TEST(InstallPathNameTest, the_innermost_folder_that_is_not_generic_nor_of_a_home_folder_names_the_install_path) {
  struct Case {
    std::string path;
    std::string home;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"/Library/Audio/Plug-Ins/VST3/Echo.vst3", "", "/"},
      {"/Library/Audio/Plug-Ins/VST3/FabFilter/Pro.vst3", "", "FabFilter"},
      {"/Library/Application Support/Avid/Audio/Plug-Ins/Maker/Echo.aaxplugin", "", "Maker"},
      {"/Volumes/Old Mac/Music/ Maker Co /Plugins/Echo.vst", "", "Maker Co"},
      {"/a/./b/Echo.vst3", "", "b"},
      {"/a/b/../Echo.vst3", "", ".."},
      {"C:/Program Files/Common Files/VST3/Echo.vst3", "", std::nullopt},
      {"Echo.vst3", "", std::nullopt},
      {"./vst3/Echo.vst3", "", "."},
      {"/Echo.vst3", "", "/"},
      // The default folders of Linux, and a maker's folder inside them.
      {"/usr/lib/vst3/Echo.vst3", "", "/"},
      {"/usr/local/lib/lxvst/Echo.so", "", "/"},
      {"/usr/lib64/vst/Echo.so", "", "/"},
      {"/usr/lib/lv2/Echo.lv2", "", "/"},
      {"/usr/lib/clap/Echo.clap", "", "/"},
      {"/usr/lib/vst3/IEM/Echo.vst3", "", "IEM"},
      // Home folders on either platform, the user's own or another's, never name a maker.
      {"/home/sam/.vst3/Echo.vst3", "/home/sam", "/"},
      {"/home/sam/.vst3/Echo.vst3", "", "/"},
      {"/home/sam/Echo.clap", "", "/"},
      {"/home/sam/.vst3/Surge/Echo.vst3", "/home/sam", "Surge"},
      {"/Users/sam/Library/Audio/Plug-Ins/VST3/Echo.vst3", "", "/"},
      {"/users/sam/library/audio/plug-ins/components/echo.component", "/Users/Sam", "/"},
      {"/Users/sam/Music/ Maker Co /Plugins/Echo.vst", "", "Maker Co"},
      {"/var/home/sam/.clap/Echo.clap", "/var/home/sam/", "/"},
      {"/srv/people/sam/.vst/Echo.so", "/srv/People/Sam", "/"},
      {"/srv/people/samuel/Echo.so", "/srv/people/sam", "samuel"},
      {"/opt/Maker/Echo.vst3", "/home/sam", "Maker"},
      {"/home/Echo.vst3", "", "/"},
      {"relative/home/sam/Echo.vst3", "", "sam"},
  };
  for (const auto& [path, home, name] : cases) EXPECT_EQ(install_path_name(path, home), name) << path << " " << home;
}

}  // namespace
}  // namespace rackward
