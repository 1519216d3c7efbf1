// LV2 bundles as Debian's plug-in packages and hosts' preset folders lay them out: which folders are
// plug-ins, and what their Turtle files say about the first plug-in.
#include "scanner/lv2_bundle.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle_fixtures.hpp"
#include "common/file_reading.hpp"
#include "scanner/turtle_document.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryFolder;
using test_support::write_file;

// turtle() prepends these declarations so each test body can use the doap:, foaf:, lv2:, pset:,
// rdfs: and ui: names without declaring them.
constexpr std::string_view prefixes = R"ttl(@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix foaf: <http://xmlns.com/foaf/0.1/> .
@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .
)ttl";

std::string turtle(std::string_view body) {
  return std::string(prefixes) + std::string(body);
}

// "name | vendor | domain | version", "-" for an absent value; "no plug-in" for none.
std::string described(const std::optional<BundleMetadata>& metadata) {
  // A nullopt result means the bundle was judged to hold no plug-in. That differs from a plug-in
  // whose fields are all absent, which prints as four dashes.
  if (!metadata) return "no plug-in";
  std::string text;
  // Fields join in the fixed order name, vendor, domain, version, with "-" for each absent one.
  // For example, a name alone gives "Many | - | - | -".
  for (const auto* value : {&metadata->name, &metadata->vendor, &metadata->domain, &metadata->version}) {
    if (!text.empty()) text += " | ";
    text += value->value_or("-");
  }
  // The identifier is appended only when it is set. Every expectation here has four fields, so a
  // bundle that produced an identifier would fail them.
  return text + (metadata->bundle_identifier ? " | " + *metadata->bundle_identifier : "");
}

// Each test gets its own temporary folder, so bundle names may repeat across tests.
class Lv2BundleTest : public ::testing::Test {
 protected:
  fs::path bundle(const std::string& name) { return folder_.path() / name; }
  // Writes the shared prefixes followed by body. Tests that need a manifest without those prefixes
  // call write_file directly.
  void write(const std::string& bundle_name, const std::string& file, std::string_view body) {
    write_file(bundle(bundle_name) / file, turtle(body));
  }
  std::optional<BundleMetadata> read(const std::string& bundle_name) {
    return read_lv2_bundle(bundle(bundle_name).string());
  }

 private:
  TemporaryFolder folder_;
};

TEST_F(Lv2BundleTest, a_plugin_described_in_its_data_file_gives_name_maker_domain_and_version) {
  write("echo.lv2", "manifest.ttl", R"ttl(
<urn:quietlab:echo> a lv2:Plugin ; lv2:binary <echo.so> ; rdfs:seeAlso <echo.ttl> .
<urn:quietlab:echo#ui> a ui:X11UI ; ui:binary <echo_ui.so> ; rdfs:seeAlso <echo_ui.ttl> .
)ttl");
  write("echo.lv2", "echo.ttl", R"ttl(
<https://quietlab.example/#me> a foaf:Person ; foaf:name "Quiet Lab" ;
  foaf:homepage <https://people.example/ql> .
<urn:quietlab:echo> a lv2:Plugin, doap:Project, lv2:DelayPlugin ;
  doap:name "Echo Room" ;
  doap:maintainer <https://quietlab.example/#me> ;
  doap:homepage <https://quietlab.example/plugins/echo> ;
  lv2:microVersion 10 ; lv2:minorVersion 2 ;
  lv2:port [ a lv2:InputPort , lv2:AudioPort ; lv2:index 0 ; lv2:symbol "in" ; lv2:name "In (left)" ] .
)ttl");
  // The name is the plug-in's doap:name, not its port's lv2:name. The maker is the maintainer
  // node's foaf:name, and the domain comes from the plug-in's doap:homepage rather than the
  // maintainer's foaf:homepage. The version 2.10 joins minorVersion 2 and microVersion 10.
  EXPECT_EQ(described(read("echo.lv2")), "Echo Room | Quiet Lab | quietlab.example | 2.10");
}

TEST_F(Lv2BundleTest, a_bundle_of_several_plugins_is_described_by_the_first_in_its_manifest) {
  write("suite.lv2", "manifest.ttl", R"ttl(
<urn:suite:comp#preset1> a pset:Preset ; lv2:appliesTo <urn:suite:comp> ; rdfs:seeAlso <presets.ttl> .
<urn:suite:comp> a lv2:Plugin ; lv2:binary <suite.so> ; rdfs:seeAlso <comp.ttl> .
<urn:suite:comp#stereo> a lv2:Plugin ; lv2:binary <suite.so> ; rdfs:seeAlso <comp#stereo.ttl> .
)ttl");
  write("suite.lv2", "comp.ttl", R"ttl(<urn:suite:comp> doap:name "Suite Compressor" ;
  doap:developer [ a foaf:Person ; foaf:name "Ann Lee" ; foaf:homepage <https://annlee.example/> ] .)ttl");
  write("suite.lv2", "comp#stereo.ttl", R"ttl(<urn:suite:comp#stereo> doap:name "Suite Compressor (stereo)" .)ttl");
  // The preset listed first in the manifest is passed over. urn:suite:comp is the first
  // lv2:Plugin, so the stereo variant's name is not used. With no doap:homepage, the domain comes
  // from the developer's foaf:homepage, and with no version numbers the version is absent.
  EXPECT_EQ(described(read("suite.lv2")), "Suite Compressor | Ann Lee | annlee.example | -");
}

TEST_F(Lv2BundleTest, the_maker_and_home_page_of_the_plugins_project_serve_when_the_plugin_names_none) {
  // The shape of a port: the project, its maintainer and developer in the manifest.
  write("port.lv2", "manifest.ttl", R"ttl(
<https://porter.example/#me> a foaf:Person ; foaf:name "Pat Porter" .
<urn:port:> a doap:Project ; doap:name "Port LV2" ;
  doap:homepage <https://porter.example/software/port> ;
  doap:maintainer <https://porter.example/#me> ;
  doap:developer [ a foaf:Person ; foaf:name "Original Author" ] .
<urn:port:Ambience> a lv2:Plugin ; rdfs:seeAlso <Ambience.ttl> ; lv2:binary <Ambience.so> .
)ttl");
  write("port.lv2", "Ambience.ttl", R"ttl(<urn:port:Ambience> a lv2:Plugin ; lv2:project <urn:port:> ;
  lv2:minorVersion 007 ; doap:name "Port Ambience"@de , "Port Ambience"@en-GB , "Port Ambiance"@fr .)ttl");
  // The plug-in names no maker, so lv2:project leads to the project node: its maintainer, not its
  // developer, gives the maker, and its doap:homepage gives the domain. minorVersion 007 reads as
  // 7 and the absent micro version as 0, giving 7.0. The chosen name matches the de and en-GB
  // literals, not the fr one.
  EXPECT_EQ(described(read("port.lv2")), "Port Ambience | Pat Porter | porter.example | 7.0");
}

TEST_F(Lv2BundleTest, folders_without_a_plugin_are_no_plugins) {
  // Presets saved by a host into ~/.lv2.
  write("My Echo Presets.lv2", "manifest.ttl", R"ttl(
<file:///home/ann/.lv2/My%20Echo%20Presets.lv2/Long.ttl> a pset:Preset ;
  lv2:appliesTo <urn:quietlab:echo> ; rdfs:seeAlso <Long.ttl> .
)ttl");
  write("My Echo Presets.lv2", "Long.ttl", R"ttl(<Long.ttl> a pset:Preset ; rdfs:label "Long" .)ttl");
  // A user interface on its own, and one of LV2's specification bundles.
  write("echo-gui.lv2", "manifest.ttl", R"ttl(<urn:quietlab:echo#ui> a ui:X11UI ; ui:binary <ui.so> .)ttl");
  write("units.lv2", "manifest.ttl", R"ttl(<http://lv2plug.in/ns/extensions/units> a lv2:Specification ;
  lv2:minorVersion 5 ; rdfs:seeAlso <units.ttl> .)ttl");
  // A folder without a manifest, and a plain file named like a bundle.
  write_file(bundle("half.lv2") / "half.so", "module");
  write_file(bundle("file.lv2"), "not a folder");
  for (const auto* name : {"My Echo Presets.lv2", "echo-gui.lv2", "units.lv2", "half.lv2", "file.lv2"}) {
    // Presets, a lone UI, a specification, a folder with no manifest and a plain file all report
    // no plug-in, rather than a plug-in without metadata.
    EXPECT_EQ(described(read(name)), "no plug-in") << name;
  }
}

TEST_F(Lv2BundleTest, a_manifest_that_breaks_off_before_any_plugin_gives_a_plugin_without_metadata) {
  // The prefix line lacks its colon, so reading fails on the first line, before the lv2:Plugin
  // statement.
  write_file(bundle("broken.lv2") / "manifest.ttl",
             "@prefix lv2 <http://lv2plug.in/ns/lv2core#> .\n<urn:broken> a lv2:Plugin .");
  write("unterminated.lv2", "manifest.ttl", R"ttl(<urn:broken> a lv2:Plugin ; doap:name "unterminated .)ttl");
  write("broken-later.lv2", "manifest.ttl", R"ttl(<urn:fine> a lv2:Plugin ; rdfs:seeAlso <fine.ttl> .
<urn:fine> lv2:binary <fine.so> ; this is no turtle .)ttl");
  write("broken-later.lv2", "fine.ttl", R"ttl(<urn:fine> doap:name "Fine" .)ttl");
  write_file(bundle("empty.lv2") / "manifest.ttl", "");
  // Spaces alone are valid Turtle, so only the size makes this manifest unreadable: one byte over
  // metadata_file_size_limit.
  write_file(bundle("huge.lv2") / "manifest.ttl", std::string(metadata_file_size_limit + 1, ' '));

  // A manifest that cannot be read to its end still counts as a plug-in, with every field absent.
  // The empty manifest below reads completely and so counts as none.
  EXPECT_EQ(described(read("broken.lv2")), "- | - | - | -");
  EXPECT_EQ(described(read("huge.lv2")), "- | - | - | -");
  EXPECT_EQ(described(read("unterminated.lv2")), "- | - | - | -");
  // What stands before the fault is kept.
  EXPECT_EQ(described(read("broken-later.lv2")), "Fine | - | - | -");
  // An empty manifest reads whole and lists nothing.
  EXPECT_EQ(described(read("empty.lv2")), "no plug-in");
}

TEST_F(Lv2BundleTest, files_naming_each_other_are_each_read_once_and_files_outside_the_bundle_never) {
  write("loop.lv2", "manifest.ttl", R"ttl(<urn:loop> a lv2:Plugin ; rdfs:seeAlso <a.ttl> .)ttl");
  write("loop.lv2", "a.ttl", R"ttl(<urn:loop> rdfs:seeAlso <b.ttl> , <a.ttl> , <manifest.ttl> .)ttl");
  write("loop.lv2", "b.ttl", R"ttl(<urn:loop> rdfs:seeAlso <a.ttl> , <sub/c.ttl> ; doap:name "Loop" .)ttl");
  write("loop.lv2", "sub/c.ttl", R"ttl(<urn:loop> doap:maintainer [ foaf:name "Deep Maker" ] .)ttl");
  // The loop through a.ttl, b.ttl and back to the manifest ends. sub/c.ttl, reached only through
  // b.ttl, still supplies the maker, but its blank node has no homepage, so the domain stays
  // absent.
  EXPECT_EQ(described(read("loop.lv2")), "Loop | Deep Maker | - | -");

  // Each of the four seeAlso references leaves the bundle: a parent climb, an absolute file URI,
  // percent-encoded dots and a dot-segment path.
  write("outside.lv2", "manifest.ttl",
        "<urn:out> a lv2:Plugin ; rdfs:seeAlso <../elsewhere/out.ttl> , <" +
            ("file://" + (bundle("elsewhere") / "abs.ttl").string()) +
            "> , <sub/%2e%2e/%2e%2e/elsewhere/enc.ttl> , <./sub/../../elsewhere/dot.ttl> .");
  // With a real sub-folder the file system would follow the climbs out of the bundle.
  fs::create_directories(bundle("outside.lv2") / "sub");
  // Each outside file would set the name, so any name in the result would show that file was read.
  for (const auto* file : {"out.ttl", "abs.ttl", "enc.ttl", "dot.ttl"}) {
    write("elsewhere", file, R"ttl(<urn:out> doap:name "Read from outside" .)ttl");
  }
  EXPECT_EQ(described(read("outside.lv2")), "- | - | - | -");
}

TEST_F(Lv2BundleTest, only_a_few_files_are_followed) {
  std::string manifest = "<urn:many> a lv2:Plugin ; rdfs:seeAlso ";
  // The manifest lists 1.ttl to 12.ttl in order, and only 12.ttl names a maker. The maker's
  // absence from the result shows the follow limit is reached before 12.ttl, while the name from
  // earlier files is kept.
  for (int file = 1; file <= 12; ++file) {
    manifest += (file > 1 ? ", <" : "<") + std::to_string(file) + ".ttl>";
    // Each file names the plug-in; only the last would also name its maker.
    write("many.lv2", std::to_string(file) + ".ttl",
          file == 12 ? R"ttl(<urn:many> doap:maintainer [ foaf:name "Too Far" ] .)ttl"
                     : R"ttl(<urn:many> doap:name "Many" .)ttl");
  }
  write("many.lv2", "manifest.ttl", manifest + " .");
  EXPECT_EQ(described(read("many.lv2")), "Many | - | - | -");
}

TEST(TurtleDocument, refuses_a_text_that_could_nest_deeper_than_is_safe_to_read) {
  const TurtleRequest request{"file:///lv2-bundle/manifest.ttl", "m_", {"urn:p"}};
  std::string nested = "<urn:s> <urn:p> ";
  // Five thousand collections are opened and never closed. The reader must refuse this by depth
  // rather than recurse into it.
  for (int level = 0; level < 5000; ++level) nested += "( ";
  const auto deep = read_turtle(nested, request);
  // Refusal gives an incomplete result with no statements at all, not even a partial one for
  // urn:s.
  EXPECT_FALSE(deep.complete);
  EXPECT_TRUE(deep.statements.empty());

  // Two nested collections stay within the limit, and the parentheses inside the quoted literal do
  // not count as nesting.
  const auto shallow = read_turtle("<urn:s> <urn:p> ( ( \"a\" ) ) , \"(((\" .", request);
  EXPECT_TRUE(shallow.complete);
  ASSERT_EQ(shallow.statements.size(), 2U);
  // statements[1] is the literal object after the comma, and its text keeps the three parentheses.
  EXPECT_EQ(shallow.statements[1].object, (TurtleNode{TurtleNode::Kind::literal, "(((", ""}));
}

}  // namespace
}  // namespace rackward
