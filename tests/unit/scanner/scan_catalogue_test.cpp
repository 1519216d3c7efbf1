// One catalogue per scan: the catalogue files are searched at the scan's first lookup only, and a
// catalogue rewritten while a scan runs leaves that scan's records as they began.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "platform/macos/macos_folders.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::make_bundle;
using test_support::PlistForm;
using test_support::write_file;

constexpr std::string_view search_page = "https://search.example/search";

// The display name is the only part that varies. The vendor each scan reports shows which version
// of the file that scan loaded.
std::string catalogue_naming(std::string_view display_name) {
  return R"([{"display_name": ")" + std::string(display_name) +
         R"(", "domain": "maker.example", "download_url": "https://maker.example/get",
             "aliases": ["maker.example", "example.maker"]}])";
}

// The file cache, counting its searches, and rewriting the catalogue file right after the first
// one as another process might while the scan goes on.
class RewritingCatalogue final : public VendorCatalogueSource {
 public:
  explicit RewritingCatalogue(fs::path file)
      : file_(std::move(file)), files_([this] {
          return CatalogueSearchPlaces{file_, std::nullopt, std::nullopt};
        }) {}

  // Every load the scan makes is counted. With the flag set, the first load returns what it read
  // and then overwrites the file, so a second load in the same scan would see "Rewritten Maker".
  std::shared_ptr<const VendorCatalogueIndex> load() override {
    ++searches;
    auto catalogue = files_.load();
    if (rewrite_after_first_search && searches == 1) write_file(file_, catalogue_naming("Rewritten Maker"));
    return catalogue;
  }

  int searches = 0;
  bool rewrite_after_first_search = false;

 private:
  fs::path file_;
  VendorCatalogueCache files_;
};

class ScanCatalogueTest : public ::testing::Test {
 protected:
  // Each test starts from the "First Maker" catalogue.
  ScanCatalogueTest() { write_file(catalogue_file_, catalogue_naming("First Maker")); }

  void add_bundles(int count) {
    for (int index = 0; index < count; ++index) {
      make_bundle(tree_.path() / ("Plugin " + std::to_string(index) + ".vst3"),
                  "<key>CFBundleIdentifier</key><string>example.maker.plugin" + std::to_string(index) + "</string>",
                  PlistForm::xml);
    }
  }

  std::vector<Plugin> scan() {
    // The same catalogue source is passed to every scan, so `searches` counts loads across scans.
    return scan_plugins(ScanOptions{{tree_.path().string()}, {}}, folders_, catalogue_, search_page);
  }

  test_support::TemporaryFolder tree_;
  test_support::TemporaryFolder catalogue_folder_;
  fs::path catalogue_file_ = catalogue_folder_.path() / "vendor_aliases.json";
  // catalogue_file_ is declared above, so it holds its path before catalogue_ is built from it.
  RewritingCatalogue catalogue_{catalogue_file_};
  PluginFolders folders_{macos_plugin_folders().formats, {}};
};

TEST_F(ScanCatalogueTest, a_scan_searches_the_catalogue_files_once_whatever_the_number_of_plugins) {
  add_bundles(5);
  const auto plugins = scan();
  ASSERT_EQ(plugins.size(), 5U);
  for (const auto& plugin : plugins) EXPECT_EQ(plugin.vendor, "First Maker") << plugin.path;
  // Five plug-ins, yet a single search: the scan loads the catalogue once and shares it among its
  // records.
  EXPECT_EQ(catalogue_.searches, 1);
}

TEST_F(ScanCatalogueTest, a_scan_that_finds_no_plugin_searches_no_catalogue) {
  EXPECT_TRUE(scan().empty());
  // The catalogue is loaded lazily, at the first lookup, so an empty tree never triggers a load.
  EXPECT_EQ(catalogue_.searches, 0);
}

TEST_F(ScanCatalogueTest, a_catalogue_rewritten_during_a_scan_is_used_from_the_next_scan_on) {
  add_bundles(3);
  catalogue_.rewrite_after_first_search = true;
  const auto during = scan();
  ASSERT_EQ(during.size(), 3U);
  for (const auto& plugin : during) {
    EXPECT_EQ(plugin.vendor, "First Maker") << plugin.path;
    EXPECT_EQ(plugin.raw_vendor, "First Maker") << plugin.path;
    // Every record of the scan uses the catalogue read before the rewrite, never a mix of the two.
    EXPECT_EQ(plugin.vendor_sources.front(), "selected First Maker from plugin_metadata_vendor at confidence 100");
  }

  const auto next = scan();
  ASSERT_EQ(next.size(), 3U);
  for (const auto& plugin : next) EXPECT_EQ(plugin.vendor, "Rewritten Maker") << plugin.path;
  // The second scan loads afresh and sees the rewritten file.
  EXPECT_EQ(catalogue_.searches, 2);
}

}  // namespace
}  // namespace rackward
