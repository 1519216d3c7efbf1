// The domain of a maker's web address, for addresses that come from a package or an LV2 bundle.
// Free software often names its code-hosting page as its home page; the hosting site's domain says
// nothing about who made the plug-in, and as a vendor domain it would send the user to the hosting
// site's front page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// domain_from_url of the address, except for the shared hosting sites (github.com, gitlab.com,
// sourceforge.net, ...) themselves; a maker's own site under one (name.github.io,
// project.sourceforge.net) is kept.
std::optional<std::string> maker_domain_from_url(std::string_view address);

}  // namespace rackward
