// Metadata files that the walk's listings show to be missing are not opened, and the records come
// out exactly as when every file is tried: bundles with their files in every place, links, an
// excluded Contents folder and single-file plug-ins.
#include "scanner/bundle_listings.hpp"

#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/plugin_reader.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::make_bundle;
using test_support::PlistForm;
using test_support::write_file;

FolderListing listing_of(const std::vector<std::string>& names) {
  FolderListing listing;
  for (const auto& name : names) {
    listing.entries.push_back({listing.names.size(), name.size(), DT_UNKNOWN});
    listing.names += name;
  }
  return listing;
}

TEST(BundleListings, a_file_is_missing_only_when_a_listed_folder_on_its_way_lacks_its_name) {
  struct Case {
    std::optional<FolderListing> bundle_folder;
    std::optional<FolderListing> contents;
    std::optional<FolderListing> resources;
    std::string relative_path;
    bool lacks;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "Contents/Info.plist", false},
      {listing_of({"Contents"}), std::nullopt, std::nullopt, "Contents/Info.plist", false},
      {listing_of({"Other"}), std::nullopt, std::nullopt, "Contents/Info.plist", true},
      {listing_of({"Contents"}), listing_of({"Info.plist", "PkgInfo"}), std::nullopt, "Contents/Info.plist", false},
      {listing_of({"Contents"}), listing_of({"PkgInfo"}), std::nullopt, "Contents/Info.plist", true},
      // On a file system that ignores case these name the same file.
      {std::nullopt, listing_of({"info.PLIST"}), std::nullopt, "Contents/Info.plist", false},
      {listing_of({"CONTENTS"}), listing_of({"moduleinfo.json"}), std::nullopt, "Contents/moduleinfo.json", false},
      // A name that is not ASCII may fold to one of ours on such a file system.
      {std::nullopt, listing_of({"Info.pli\xC5\xBFt"}), std::nullopt, "Contents/Info.plist", false},
      {std::nullopt, listing_of({"Resources"}), listing_of({"moduleinfo.json"}), "Contents/Resources/moduleinfo.json",
       false},
      {std::nullopt, listing_of({"Resources"}), listing_of({"icon.png"}), "Contents/Resources/moduleinfo.json", true},
      {std::nullopt, listing_of({"MacOS"}), std::nullopt, "Contents/Resources/moduleinfo.json", true},
      {std::nullopt, listing_of({"Resources"}), std::nullopt, "Contents/Resources/moduleinfo.json", false},
  };
  for (const auto& example : cases) {
    const BundleListings bundle{"/b/Echo.vst3", example.bundle_folder, example.contents, example.resources, false};
    EXPECT_EQ(bundle.lacks(example.relative_path), example.lacks) << example.relative_path;
  }
  EXPECT_TRUE(
      (BundleListings{"/b/Echo.so", std::nullopt, std::nullopt, std::nullopt, true}.lacks("Contents/Info.plist")));
}

TEST(BundleListings, takes_only_the_bundle_folder_its_contents_and_their_resources) {
  BundleListings bundle{"/b/Echo.vst3", std::nullopt, std::nullopt, std::nullopt, false};
  for (const std::string folder : {"/b/Echo.vst3x", "/b/Echo.vst3/Contents/MacOS", "/b/Echo.vst3/Resources", "/b"}) {
    bundle.take(folder, listing_of({"x"}));
  }
  EXPECT_FALSE(bundle.bundle_folder || bundle.contents || bundle.resources);
  bundle.take("/b/Echo.vst3", listing_of({"a"}));
  bundle.take("/b/Echo.vst3/Contents", listing_of({"b"}));
  bundle.take("/b/Echo.vst3/Contents/Resources", listing_of({"c"}));
  ASSERT_TRUE(bundle.bundle_folder && bundle.contents && bundle.resources);
  EXPECT_EQ(bundle.bundle_folder->names, "a");
  EXPECT_EQ(bundle.contents->names, "b");
  EXPECT_EQ(bundle.resources->names, "c");
}

std::string module_information(std::string_view vendor) {
  return R"({"Vendor": ")" + std::string(vendor) + R"(", "Version": "2.0", "URL": "https://maker.example"})";
}

TEST(BundleListings, a_scan_through_bundles_gives_the_records_that_trying_every_file_gives) {
  test_support::TemporaryFolder tree;
  test_support::TemporaryFolder elsewhere;
  const auto& root = tree.path();
  const std::string plist_body = "<key>CFBundleName</key><string>Named</string>";
  make_bundle(root / "Plist Only.vst3", plist_body, PlistForm::xml);
  make_bundle(root / "Both Modules.component", plist_body, PlistForm::binary);
  write_file(root / "Both Modules.component/Contents/moduleinfo.json", module_information("First"));
  write_file(root / "Both Modules.component/Contents/Resources/moduleinfo.json", module_information("Second"));
  write_file(root / "Resources Module.clap/Contents/Resources/moduleinfo.json", module_information("Deep"));
  write_file(root / "Contents Module.aaxplugin/Contents/moduleinfo.json", module_information("Shallow"));
  write_file(root / "Empty.vst/readme.txt", "no contents");
  write_file(root / "Single File.vst3", "not a folder");
  // Contents through a link, Resources through a link, and an Info.plist that is a link.
  write_file(elsewhere.path() / "Contents/Info.plist", test_support::xml_plist(plist_body));
  fs::create_directories(root / "Linked Contents.vst3");
  fs::create_directory_symlink(elsewhere.path() / "Contents", root / "Linked Contents.vst3/Contents");
  write_file(elsewhere.path() / "Resources/moduleinfo.json", module_information("Linked"));
  fs::create_directories(root / "Linked Resources.component/Contents");
  fs::create_directory_symlink(elsewhere.path() / "Resources", root / "Linked Resources.component/Contents/Resources");
  write_file(elsewhere.path() / "Info.plist", test_support::xml_plist(plist_body));
  fs::create_directories(root / "Linked Plist.clap/Contents");
  fs::create_symlink(elsewhere.path() / "Info.plist", root / "Linked Plist.clap/Contents/Info.plist");
  // The walk does not list an excluded Contents folder, yet the bundle's files are still read.
  make_bundle(root / "Excluded Contents.vst3", plist_body, PlistForm::xml);
  write_file(root / "Excluded Contents.vst3/Contents/Resources/moduleinfo.json", module_information("Hidden"));

  VendorCatalogueCache catalogue([] { return CatalogueSearchPlaces{}; });
  const PluginFolders folders{macos_plugin_folders().formats, {}};
  const auto excluded = (root / "Excluded Contents.vst3/Contents").string();
  const auto scanned = scan_plugins(ScanOptions{{root.string()}, {excluded}}, folders, catalogue, "https://s.example");
  ASSERT_EQ(scanned.size(), 10U);
  for (const auto& plugin : scanned) {
    std::vector<Plugin> alone;
    PluginReading reading{catalogue, "https://s.example", alone};
    const auto format = std::find_if(folders.formats.begin(), folders.formats.end(),
                                     [&](const PluginFormat& candidate) { return candidate.name == plugin.format; });
    ASSERT_NE(format, folders.formats.end());
    add_plugin_from_path(plugin.path, *format, reading);
    ASSERT_EQ(alone.size(), 1U) << plugin.path;
    EXPECT_EQ(plugin.name, alone[0].name) << plugin.path;
    EXPECT_EQ(plugin.raw_vendor, alone[0].raw_vendor) << plugin.path;
    EXPECT_EQ(plugin.version, alone[0].version) << plugin.path;
    EXPECT_EQ(plugin.vendor_domain, alone[0].vendor_domain) << plugin.path;
    EXPECT_EQ(plugin.vendor_sources, alone[0].vendor_sources) << plugin.path;
  }
  const auto vendors_found = std::count_if(scanned.begin(), scanned.end(), [](const Plugin& plugin) {
    return !plugin.raw_vendor.empty() && plugin.version == "2.0";
  });
  EXPECT_EQ(vendors_found, 5);  // First, Deep, Shallow, Linked and Hidden
}

}  // namespace
}  // namespace rackward
