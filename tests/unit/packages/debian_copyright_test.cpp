// The upstream maker of a machine-readable copyright file, in the shapes Debian's plug-in
// packages write.
#include "packages/debian_copyright.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rackward {
namespace {

// Every case's text begins with this line except the non-machine-readable case and the empty case.
// Both of those expect nullopt, and the non-machine-readable one does so even though it has an
// Upstream-Contact field, so the format line is what makes a text count.
constexpr const char* format_line = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n";

struct CopyrightCase {
  const char* description;
  std::string text;
  std::optional<std::string> maker;
};

// The cases trace the order of choice. The first contact's name comes before any angle-bracketed
// address or trailing web address. Upstream-Name is used when the contact is only a web or mail
// address, or absent, even if Upstream-Name comes after the contact field. Field names match in
// any case, and fields after the first blank line are not read.
TEST(UpstreamMaker, is_the_first_upstream_contact_by_name_else_the_upstream_name) {
  const CopyrightCase cases[] = {
      {"a contact with an address",
       std::string(format_line) +
           "Upstream-Name: X42-plugins\nUpstream-Contact: Robin Gareus <robin@gareus.org>\n"
           "Source: https://github.com/x42/x42-plugins\n\nFiles: *\nCopyright: 2013-2022 Robin Gareus\n",
       "Robin Gareus"},
      {"a contact followed by a web address",
       std::string(format_line) +
           "Upstream-Name: LSP-plugins\nUpstream-Contact: Vladimir Sadovnikov <sadko4u@gmail.com> "
           "https://lsp-plug.in/?page=feedback\n",
       "Vladimir Sadovnikov"},
      {"several contacts on continuation lines",
       std::string(format_line) +
           "Upstream-Name: Guitarix\nUpstream-Contact:\n    Guitarix devs <devs@example.org>\n    Hermann Meyer\n",
       "Guitarix devs"},
      {"a contact without an address", std::string(format_line) + "Upstream-Contact: Michael Willis and rghvdberg\n",
       "Michael Willis and rghvdberg"},
      {"a contact that is only a web address",
       std::string(format_line) +
           "Upstream-Name: Calf\nUpstream-Contact: https://github.com/calf-studio-gear/calf/issues\n",
       "Calf"},
      {"a contact that is only a mail address",
       std::string(format_line) + "Upstream-Contact: <team@example.org>\nUpstream-Name: Echo Tools\n", "Echo Tools"},
      {"no Upstream-Contact", std::string(format_line) + "Upstream-Name: dragonfly-reverb\n", "dragonfly-reverb"},
      {"field names in another case", std::string(format_line) + "upstream-contact: Ann Lee <ann@example.org>\n",
       "Ann Lee"},
      {"the fields of a later paragraph",
       std::string(format_line) + "Source: https://example.org\n\nUpstream-Contact: Not Header <x@example.org>\n",
       std::nullopt},
      {"a file that is not machine-readable",
       "This package was debianized by A Maintainer <maint@debian.org>.\nUpstream-Contact: Someone <s@example.org>\n",
       std::nullopt},
      {"an empty file", "", std::nullopt},
  };
  // Each row is checked with EXPECT_EQ rather than ASSERT, so one failing case does not stop the
  // rest, and the streamed description tells which row failed.
  for (const auto& [description, text, maker] : cases) {
    EXPECT_EQ(upstream_maker_from_copyright(text), maker) << description;
  }
}

}  // namespace
}  // namespace rackward
