// Who made the software in a Debian package, as its machine-readable copyright file names them.
// The file's header paragraph names the upstream project (Upstream-Name) and whom to contact
// about it (Upstream-Contact); the Debian maintainer is never named there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// The name of the first Upstream-Contact ("Robin Gareus <robin@gareus.org>" gives Robin Gareus),
// else the Upstream-Name; none for a contact that is only an address and no Upstream-Name, and
// for a copyright file that is not machine-readable (its first paragraph has no Format field).
std::optional<std::string> upstream_maker_from_copyright(std::string_view copyright);

}  // namespace rackward
