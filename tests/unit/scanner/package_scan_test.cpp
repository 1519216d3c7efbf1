// Scans of plug-ins that the distribution's packages installed, with dpkg's database in a temporary
// folder: each record names its package, and the package's maker, home page and version are
// evidence below what the bundle says of itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "packages/dpkg_database.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryFolder;
using test_support::write_file;

// The catalogue written to the fixture's cache file. Its aliases "Maker Labs" and "makerlabs.com"
// let the second test turn an upstream contact into the catalogue's display name and download
// address.
constexpr std::string_view test_catalogue = R"([
  {"display_name": "Maker Labs", "domain": "makerlabs.com", "download_url": "https://makerlabs.com/downloads",
   "aliases": ["Maker Labs", "makerlabs.com", "makerlabs"]}
])";

constexpr std::string_view search_page = "https://search.example/search";
constexpr std::string_view machine_readable =
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n";

// Each test writes plug-in files under tree(), registers the packages that own them with
// install(), and then scans.
class PackageScanTest : public ::testing::Test {
 protected:
  PackageScanTest()
      : catalogue_([this] {
          CatalogueSearchPlaces places;
          places.cache_file = catalogue_folder_.path() / "vendor_aliases.json";
          return places;
        }) {
    // The catalogue file is written in the constructor body, before any scan can load it.
    write_file(catalogue_folder_.path() / "vendor_aliases.json", test_catalogue);
  }

  // Plug-ins live one level below the temporary folder, and every path given to install() is taken
  // relative to this folder.
  [[nodiscard]] fs::path tree() const { return tree_.path() / "plugins"; }

  // An installed package owning these paths below the tree, with its copyright file when given.
  void install(const std::string& name, const std::string& fields, const std::vector<std::string>& paths,
               const std::string& copyright = "") {
    // Records accumulate in status_, and the whole status file is rewritten on each call, so
    // earlier packages stay listed. `fields` must end with a newline; the extra newline then
    // leaves the blank line that separates records.
    status_ += "Package: " + name + "\nStatus: install ok installed\n" + fields + "\n";
    write_file(database_.path() / "dpkg" / "status", status_);
    std::string list;
    // Each owned path is written as an absolute path below tree(), one per line, in the form of a
    // dpkg .list file.
    for (const auto& path : paths) list += (tree() / path).string() + "\n";
    write_file(database_.path() / "dpkg" / "info" / (name + ".list"), list);
    if (!copyright.empty()) write_file(database_.path() / "doc" / name / "copyright", copyright);
  }

  std::vector<Plugin> scan() {
    DpkgDatabase database({database_.path() / "dpkg", database_.path() / "doc"});
    // Only the Linux format list is taken. tree() is then the extra folder, walked once for each
    // format, including LV2 bundles and single-file .so modules.
    const PluginFolders folders{linux_plugin_folders({}).formats, {}};
    return scan_plugins(ScanOptions{{tree().string()}, {}}, folders, catalogue_, search_page, database);
  }

  Plugin scan_one() {
    const auto plugins = scan();
    // A wrong count is a non-fatal failure. The empty Plugin returned when nothing was found makes
    // the later expectations fail on values instead of reading past an empty vector.
    EXPECT_EQ(plugins.size(), 1U);
    return plugins.empty() ? Plugin{} : plugins.front();
  }

 private:
  TemporaryFolder tree_;
  TemporaryFolder database_;
  TemporaryFolder catalogue_folder_;
  VendorCatalogueCache catalogue_;
  std::string status_;
};

TEST_F(PackageScanTest, an_lv2_bundle_of_a_package_names_it_and_takes_its_version_when_the_bundle_has_none) {
  write_file(tree() / "x42" / "tuna.lv2" / "manifest.ttl",
             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
             "<urn:x42:tuna> a lv2:Plugin ; rdfs:seeAlso <tuna.ttl> .\n");
  write_file(tree() / "x42" / "tuna.lv2" / "tuna.ttl",
             "@prefix doap: <http://usefulinc.com/ns/doap#> .\n@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
             "<urn:x42:tuna> doap:name \"x42 Instrument Tuner\" ;\n"
             "  doap:maintainer [ foaf:name \"Robin Gareus\" ; foaf:homepage <http://gareus.org/> ] .\n");
  // The package's file list names the bundle folder as well as both of its files.
  install("x42-plugins", "Version: 20221119-1\nHomepage: https://x42-plugins.com/\n",
          {"x42/tuna.lv2", "x42/tuna.lv2/manifest.ttl", "x42/tuna.lv2/tuna.ttl"},
          std::string(machine_readable) +
              "Upstream-Name: X42-plugins\nUpstream-Contact: Robin Gareus <robin@gareus.org>\n");

  const auto plugin = scan_one();
  EXPECT_EQ(plugin.name, "x42 Instrument Tuner");
  EXPECT_EQ(plugin.format, "LV2");
  EXPECT_EQ(plugin.package, "x42-plugins");
  // The bundle gives no version, so the package's version is used. "20221119-1" loses the
  // packaging revision after the hyphen.
  EXPECT_EQ(plugin.version, "20221119");
  EXPECT_EQ(plugin.vendor, "Robin Gareus");
  EXPECT_EQ(plugin.raw_vendor, "Robin Gareus");
  EXPECT_EQ(plugin.vendor_domain, "gareus.org");
  // The maker matches no catalogue alias. So no "selected ..." line heads the sources, and the
  // expected confidence is 35.
  EXPECT_EQ(plugin.vendor_confidence, 35);
  // The order shows bundle metadata first, then package evidence, then the path and name evidence.
  // The homepage is reduced to its host.
  EXPECT_EQ(
      plugin.vendor_sources,
      (std::vector<std::string>{"plugin_metadata_vendor: Robin Gareus", "plugin_metadata_url_or_domain: gareus.org",
                                "package_upstream_maker: Robin Gareus", "package_homepage: x42-plugins.com",
                                "install_path: x42", "plugin_name: x42 Instrument Tuner", "filename: tuna.lv2"}));
  // In the JSON text, the package member follows path as the record's last member.
  EXPECT_NE(plugins_to_json_text({plugin}).find(R"("path":")" + (tree() / "x42" / "tuna.lv2").string() +
                                                R"(","package":"x42-plugins"})"),
            std::string::npos);
}

TEST_F(PackageScanTest, a_package_names_the_maker_domain_and_version_of_a_plugin_whose_file_says_nothing) {
  write_file(tree() / "Shelf" / "Surge.so", "vst module");
  write_file(tree() / "Shelf" / "Tape.so", "vst module");
  install("surge-plugins", "Version: 1:1.3.4+dfsg-2\nHomepage: https://github.com/surge/surge\n", {"Shelf/Surge.so"},
          std::string(machine_readable) + "Upstream-Name: Surge\nUpstream-Contact: Maker Labs <team@makerlabs.com>\n");
  install("tape-plugins", "Version: 0.5-1\nHomepage: https://github.com/tape/tape\n", {"Shelf/Tape.so"},
          std::string(machine_readable) + "Upstream-Name: Tape Works\n");

  auto plugins = scan();
  ASSERT_EQ(plugins.size(), 2U);
  // Records are sorted by name so the expectations do not depend on walk order.
  std::sort(plugins.begin(), plugins.end(),
            [](const Plugin& left, const Plugin& right) { return left.name < right.name; });
  const auto& surge = plugins[0];
  EXPECT_EQ(surge.package, "surge-plugins");
  // "1:1.3.4+dfsg-2" gives "1.3.4": the epoch before the colon, the "+dfsg" suffix and the
  // revision are all dropped.
  EXPECT_EQ(surge.version, "1.3.4");
  EXPECT_EQ(surge.vendor, "Maker Labs");
  // The contact's name and address match the catalogue. So Surge takes the catalogue's display
  // name and download address, at 85.
  EXPECT_EQ(surge.vendor_confidence, 85);
  EXPECT_EQ(surge.reinstall_url, "https://makerlabs.com/downloads");
  // The plug-in file itself names no maker, so raw_vendor stays empty even though the package
  // supplied one.
  EXPECT_EQ(surge.raw_vendor, "");
  EXPECT_EQ(surge.vendor_sources.front(), "selected Maker Labs from package_upstream_maker at confidence 85");
  // A code-hosting site's domain says nothing of the maker and is no evidence.
  const auto& tape = plugins[1];
  EXPECT_EQ(tape.vendor, "Tape Works");
  EXPECT_EQ(tape.vendor_domain, "");
  EXPECT_EQ(tape.vendor_confidence, 35);
  EXPECT_EQ(tape.vendor_sources, (std::vector<std::string>{"package_upstream_maker: Tape Works", "install_path: Shelf",
                                                           "plugin_name: Tape", "filename: Tape.so"}));
}

TEST_F(PackageScanTest, the_debian_maintainer_is_never_the_vendor) {
  write_file(tree() / "Shelf" / "Organ.so", "vst module");
  install("organ-plugins", "Maintainer: Maker Labs Packagers <pkg@makerlabs.com>\nVersion: 2.0-1\n", {"Shelf/Organ.so"},
          "Upstream Author: someone, in a copyright file that is not machine-readable\n");
  const auto plugin = scan_one();
  EXPECT_EQ(plugin.package, "organ-plugins");
  // "2.0-1" keeps only the upstream part, "2.0".
  EXPECT_EQ(plugin.version, "2.0");
  // With no usable evidence, the vendor falls back to "Unknown vendor" at confidence 0.
  EXPECT_EQ(plugin.vendor, "Unknown vendor");
  EXPECT_EQ(plugin.vendor_confidence, 0);
}

TEST_F(PackageScanTest, an_lv2_bundle_belongs_to_the_package_of_its_manifest_and_an_unowned_plugin_to_none) {
  write_file(tree() / "lv2" / "zyn.lv2" / "manifest.ttl", "<urn:zyn> a <http://lv2plug.in/ns/lv2core#Plugin> .\n");
  write_file(tree() / "lv2" / "own.lv2" / "manifest.ttl", "<urn:own> a <http://lv2plug.in/ns/lv2core#Plugin> .\n");
  // Both packages list the zyn.lv2 folder. Only zyn-lv2 lists its manifest.ttl, and the
  // expectation picks that package even though the presets package was installed first.
  install("a-zyn-presets", "Version: 1-1\n", {"lv2/zyn.lv2", "lv2/zyn.lv2/presets.ttl"});
  install("zyn-lv2", "Version: 3.0.6-1\n", {"lv2/zyn.lv2", "lv2/zyn.lv2/manifest.ttl", "lv2/zyn.lv2/zyn.so"});

  auto plugins = scan();
  ASSERT_EQ(plugins.size(), 2U);
  std::sort(plugins.begin(), plugins.end(),
            [](const Plugin& left, const Plugin& right) { return left.name < right.name; });
  // Neither manifest names its plug-in, so the names come from the bundle folders' stems.
  EXPECT_EQ(plugins[0].name, "own");
  EXPECT_EQ(plugins[0].package, "");
  // A plug-in that no package owns gets an empty package and the version "Unknown".
  EXPECT_EQ(plugins[0].version, "Unknown");
  EXPECT_EQ(plugins[1].name, "zyn");
  EXPECT_EQ(plugins[1].package, "zyn-lv2");
  EXPECT_EQ(plugins[1].version, "3.0.6");
}

}  // namespace
}  // namespace rackward
