// JSON form of the plug-in records, written straight into one text: a scan answers with thousands
// of records, and building them as a JSON tree first cost more than the rest of the answer.
#include "scanner/plugin_record.hpp"

#include <array>
#include <string_view>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

// Control characters, the quotation mark and the backslash; every other byte is written as it is.
constexpr std::array<bool, 256> escaped_bytes = [] {
  std::array<bool, 256> escaped{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) escaped[byte] = true;
  escaped['"'] = true;
  escaped['\\'] = true;
  return escaped;
}();

bool needs_escape(char character) {
  return escaped_bytes[static_cast<unsigned char>(character)];
}

void append_escaped(std::string& out, char character) {
  constexpr std::array<char, 16> hex_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  switch (character) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      out += "\\u00";
      out += hex_digits[static_cast<unsigned char>(character) >> 4U];
      out += hex_digits[static_cast<unsigned char>(character) & 0x0FU];
  }
}

void append_json_string(std::string& out, std::string_view text) {
  if (!is_utf8_text(text)) {
    append_json_string(out, text_from_bytes(text));
    return;
  }
  out += '"';
  // Runs of characters that need no escape are copied whole.
  std::size_t run_start = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (!needs_escape(text[index])) continue;
    out.append(text, run_start, index - run_start);
    append_escaped(out, text[index]);
    run_start = index + 1;
  }
  out.append(text, run_start);
  out += '"';
}

void append_member(std::string& out, std::string_view key, std::string_view value) {
  out += '"';
  out += key;
  out += "\":";
  append_json_string(out, value);
  out += ',';
}

void append_plugin(std::string& out, const Plugin& plugin) {
  out += '{';
  append_member(out, "name", plugin.name);
  append_member(out, "vendor", plugin.vendor);
  append_member(out, "vendor_domain", plugin.vendor_domain);
  append_member(out, "reinstall_url", plugin.reinstall_url);
  out += "\"vendor_confidence\":";
  out += std::to_string(plugin.vendor_confidence);
  out += ",\"vendor_sources\":[";
  for (std::size_t index = 0; index < plugin.vendor_sources.size(); ++index) {
    if (index > 0) out += ',';
    append_json_string(out, plugin.vendor_sources[index]);
  }
  out += "],";
  append_member(out, "raw_vendor", plugin.raw_vendor);
  append_member(out, "format", plugin.format);
  append_member(out, "version", plugin.version);
  append_member(out, "path", plugin.path);
  out += "\"package\":";
  append_json_string(out, plugin.package);
  out += '}';
}

}  // namespace

std::string plugins_to_json_text(const std::vector<Plugin>& plugins) {
  std::string out;
  out.reserve(plugins.size() * 1024);
  out += '[';
  for (std::size_t index = 0; index < plugins.size(); ++index) {
    if (index > 0) out += ',';
    append_plugin(out, plugins[index]);
  }
  out += ']';
  return out;
}

}  // namespace rackward
