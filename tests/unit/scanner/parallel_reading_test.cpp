// Reading plug-ins on several threads gives byte for byte the records, in the order, that reading
// them one by one on the walking thread gives, over a generated tree of a few hundred plug-ins of
// every format with well-formed, malformed and unreadable metadata.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::binary_plist;
using test_support::make_bundle;
using test_support::PlistForm;
using test_support::write_file;
using test_support::xml_plist;

constexpr std::string_view test_catalogue = R"([
  {"display_name": "Maker Labs", "domain": "makerlabs.com", "download_url": "https://makerlabs.com/downloads",
   "aliases": ["Maker Labs", "makerlabs.com", "makerlabs"]},
  {"display_name": "Quiet Corner", "domain": "", "download_url": "", "aliases": ["Quiet Corner", "quietcorner"]}
])";

constexpr std::size_t plugins_in_tree = 360;

// One plug-in of each kind in turn, spread over vendor folders and the five formats; a VST
// bundle now and then holds a VST3 of its own, which the VST3 walk finds inside the other format's bundle.
void generate_tree(const fs::path& root) {
  constexpr std::array<std::string_view, 5> extensions{".vst3", ".vst", ".component", ".clap", ".aaxplugin"};
  for (std::size_t index = 0; index < plugins_in_tree; ++index) {
    const auto number = std::to_string(index);
    const auto folder = root / ("Vendor " + std::to_string(index % 7));
    const auto bundle = folder / ("Plugin " + number + std::string(extensions[index % extensions.size()]));
    switch (index % 7) {
      case 0:
        make_bundle(bundle,
                    "<key>AudioComponents</key><array><dict><key>name</key><string>Maker Labs: Unit " + number +
                        "</string><key>manufacturer</key><string>Maker Labs</string></dict></array>"
                        "<key>CFBundleShortVersionString</key><string>1." +
                        number + "</string>",
                    PlistForm::xml);
        break;
      case 1:
        make_bundle(bundle,
                    "<key>CFBundleName</key><string>Binary " + number +
                        "</string><key>CFBundleIdentifier</key><string>com.makerlabs.binary" + number + "</string>",
                    PlistForm::binary);
        break;
      case 2:
        write_file(bundle / "Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>CFBundleName");
        write_file(bundle / "Contents/moduleinfo.json",
                   R"({"Name": "x", "Vendor": "Quiet Corner", "URL": "https://quietcorner.example/)" + number + "\"}");
        break;
      case 3:
        // An Info.plist that cannot be read as a file, and module information that is not JSON.
        fs::create_directories(bundle / "Contents/Info.plist");
        write_file(bundle / "Contents/moduleinfo.json", R"({"Vendor": "Half)");
        write_file(bundle / "Contents/Resources/moduleinfo.json", R"({"Version": "3.)" + number + "\"}");
        break;
      case 4:
        write_file(bundle, "a single-file plug-in");
        break;
      case 5:
        write_file(bundle / "Contents/Info.plist",
                   binary_plist("<key>CFBundleName</key><string>Cut</string>").substr(0, 20));
        break;
      default:
        write_file(bundle / "Contents/MacOS/binary", "machine code");
        write_file(bundle / "Contents/Info.plist",
                   xml_plist("<key>CFBundleDisplayName</key><string> Spaced " + number + " </string>"));
        break;
    }
    if (index % 40 == 1 && index % 7 != 4) {
      make_bundle(bundle / ("Inner " + number + ".vst3"), "<key>CFBundleName</key><string>Inner</string>",
                  PlistForm::xml);
    }
  }
  // A name that is not UTF-8 gives no record, whichever thread reads it.
  make_bundle(root / "Vendor 0" / "Bad\xff.vst3", "<key>CFBundleName</key><string>Bad</string>", PlistForm::xml);
}

TEST(ParallelReadingTest, ReadingOnSeveralThreadsGivesTheRecordsOfOneThreadInTheSameOrder) {
  const test_support::TemporaryFolder tree;
  const test_support::TemporaryFolder catalogue_folder;
  write_file(catalogue_folder.path() / "vendor_aliases.json", test_catalogue);
  generate_tree(tree.path());
  const PluginFolders folders{macos_plugin_folders().formats, {}};
  const ScanOptions options{{tree.path().string()}, {}};

  const auto scan_with = [&](std::size_t readers) {
    VendorCatalogueCache catalogue([&] {
      CatalogueSearchPlaces places;
      places.cache_file = catalogue_folder.path() / "vendor_aliases.json";
      return places;
    });
    return scan_plugins(options, folders, catalogue, "https://search.example/search", readers);
  };
  const auto alone = scan_with(1);
  ASSERT_EQ(alone.size(), plugins_in_tree + 8);
  const auto expected = plugins_to_json_text(alone);
  for (const std::size_t readers : {2U, 3U, 4U, 8U}) {
    EXPECT_EQ(plugins_to_json_text(scan_with(readers)), expected) << readers << " readers";
  }
}

}  // namespace
}  // namespace rackward
