// The JSON text of the plug-in records: the same text as the JSON library writes for the same
// records built as a tree, member order included (the ten members, then `package`), also for
// texts that need escapes.
#include "scanner/plugin_record.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rackward {
namespace {

// ordered_json keeps members in insertion order. Its compact dump() is the exact text
// plugins_to_json_text must produce.
nlohmann::ordered_json as_tree(const std::vector<Plugin>& plugins) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& plugin : plugins) {
    nlohmann::ordered_json object;
    object["name"] = plugin.name;
    object["vendor"] = plugin.vendor;
    object["vendor_domain"] = plugin.vendor_domain;
    object["reinstall_url"] = plugin.reinstall_url;
    object["vendor_confidence"] = plugin.vendor_confidence;
    object["vendor_sources"] = plugin.vendor_sources;
    object["raw_vendor"] = plugin.raw_vendor;
    object["format"] = plugin.format;
    object["version"] = plugin.version;
    object["path"] = plugin.path;
    // package is set last, after the ten other members, the order the record text must follow.
    object["package"] = plugin.package;
    array.push_back(std::move(object));
  }
  return array;
}

TEST(PluginRecordText, is_the_text_the_json_library_writes_for_the_same_records) {
  // The cases cover an empty list, a default-built record, and a record that leaves package to its
  // default. They also cover quotes, backslashes, control characters, DEL, multi-byte UTF-8
  // including U+2028, a confidence of 255, and empty strings.
  const std::vector<std::vector<Plugin>> cases = {
      {},
      {Plugin{}},
      {Plugin{"Pro-Q 3",
              "FabFilter",
              "fabfilter.com",
              "https://www.fabfilter.com/download",
              100,
              {"selected FabFilter from plugin_metadata_vendor at confidence 100", "plugin_name: Pro-Q 3"},
              "FabFilter",
              "VST3",
              "3.21",
              "/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3"},
       Plugin{"x42 Instrument Tuner",
              "Robin Gareus",
              "gareus.org",
              "https://gareus.org",
              35,
              {"plugin_metadata_vendor: Robin Gareus", "package_upstream_maker: Robin Gareus"},
              "Robin Gareus",
              "LV2",
              "0.1542",
              "/usr/lib/lv2/tuna.lv2",
              "x42-plugins"},
       Plugin{"Tab\there \"quoted\" back\\slash",
              "Line\nbreak\r\f\b",
              "",
              "",
              255,
              {},
              "\x01\x1f\x7f",
              "AU",
              "Unknown",
              "/tmp/caf\xC3\xA9 \xF0\x9F\x8E\xB9 \xE2\x80\xA8.component"},
       Plugin{"", "", "", "", 0, {"", "\\", "\"\""}, "", "CLAP", "", ""}},
  };
  for (const auto& plugins : cases) {
    // On a mismatch, the library's text is printed beside the failure.
    EXPECT_EQ(plugins_to_json_text(plugins), as_tree(plugins).dump()) << as_tree(plugins).dump();
  }
}

// "\xFF\xC3" becomes two replacement characters: 0xFF is never valid, and 0xC3 is followed by 'n'
// instead of a continuation byte. The truncated "\xE2\x82" at the end of a source becomes a single
// replacement character.
TEST(PluginRecordText, writes_a_byte_sequence_that_is_not_utf8_as_the_replacement_character) {
  Plugin plugin;
  plugin.path = "/tmp/bad\xFF\xC3name";
  plugin.vendor_sources = {"filename: \xE2\x82"};
  const auto text = plugins_to_json_text({plugin});
  EXPECT_NE(text.find(R"("path":"/tmp/bad)"
                      "\xEF\xBF\xBD\xEF\xBF\xBD"
                      R"(name","package":""})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("vendor_sources":["filename: )"
                      "\xEF\xBF\xBD"
                      R"("])"),
            std::string::npos)
      << text;
  // Parsing without exceptions returns a discarded value on failure. So this checks that the text
  // with replacement characters is still valid JSON.
  EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
}

}  // namespace
}  // namespace rackward
