// The maker's version inside a Debian package version ("1:0.44.1+dfsg1-2+b1" holds "0.44.1").
#pragma once

#include <string>
#include <string_view>

namespace rackward {

// The upstream part of a Debian version: the epoch before the first colon and the Debian revision
// after the last hyphen are removed, and so are the markers of a repacked source ("+dfsg1",
// "~ds", "+repack2"), which say how Debian rebuilt the maker's archive, not which version it is.
// Other suffixes ("+git20160519") stay. Blanks around the version are trimmed.
std::string upstream_version(std::string_view debian_version);

}  // namespace rackward
