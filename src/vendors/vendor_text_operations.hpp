// The text operations of vendor matching: the matching form, the filter of texts that cannot name
// a vendor, trimming to a value, and domains from addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// Lower case, schemes, "www." and company words removed, then only ASCII letters and digits kept.
std::string normalize_for_match(std::string_view text);
// Blanks, placeholders, tool names and short capital codes, but not the known short vendor names.
bool is_bad_vendor_value(std::string_view text);
// The text trimmed of white space, or none when nothing remains.
std::optional<std::string> clean_nonempty(std::string_view text);
// The lower-case domain of an address or a bare domain, or none when it holds no dot.
std::optional<std::string> domain_from_url(std::string_view text);

}  // namespace rackward
