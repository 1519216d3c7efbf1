// The upstream maker of a machine-readable copyright file.
#include "packages/debian_copyright.hpp"

#include "common/unicode_text.hpp"
#include "packages/deb822_fields.hpp"

namespace rackward {
namespace {

// The person or group a contact line names: what stands before its e-mail address. A line that is
// only an address (mail or web) names nobody.
std::optional<std::string> contact_name(std::string_view line) {
  auto name = line.substr(0, line.find('<'));
  name = trim_whitespace(name);
  name = strip_ascii_characters(name, "\"',");
  name = trim_whitespace(name);
  if (name.empty() || name.find("://") != std::string_view::npos) return std::nullopt;
  if (name.find('@') != std::string_view::npos && name.find(' ') == std::string_view::npos) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> first_contact_name(std::string_view contacts) {
  std::size_t start = 0;
  while (start < contacts.size()) {
    auto end = contacts.find('\n', start);
    if (end == std::string_view::npos) end = contacts.size();
    const auto line = trim_whitespace(contacts.substr(start, end - start));
    // The first contact named decides; a later one is another person, not a better name.
    if (!line.empty()) return contact_name(line);
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> upstream_maker_from_copyright(std::string_view copyright) {
  std::optional<std::string> maker;
  for_each_paragraph(copyright, [&maker](std::string_view header) {
    if (!field_value(header, "Format") && !field_value(header, "Format-Specification")) return false;
    if (const auto contacts = field_value(header, "Upstream-Contact")) maker = first_contact_name(*contacts);
    if (!maker) {
      if (const auto name = field_value(header, "Upstream-Name"); name && !is_blank(*name)) {
        maker = std::string(trim_whitespace(*name));
      }
    }
    return false;
  });
  if (maker && !is_utf8_text(*maker)) maker = text_from_bytes(*maker);
  return maker;
}

}  // namespace rackward
