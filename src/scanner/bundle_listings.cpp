// The listings of a bundle's folders and the files they show to be missing.
#include "scanner/bundle_listings.hpp"

#include <algorithm>
#include <array>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool listing_lacks(const FolderListing& listing, std::string_view name) {
  return std::none_of(listing.entries.begin(), listing.entries.end(), [&](const FolderEntry& entry) {
    const auto entry_name = listing.name_of(entry);
    return !is_ascii(entry_name) || equals_ignoring_ascii_case(entry_name, name);
  });
}

}  // namespace

void BundleListings::take(std::string_view folder, const FolderListing& listing) {
  if (!folder.starts_with(bundle)) return;
  const auto below = folder.substr(bundle.size());
  if (below.empty()) {
    bundle_folder = listing;
  } else if (below == "/Contents") {
    contents = listing;
  } else if (below == "/Contents/Resources") {
    resources = listing;
  }
}

bool BundleListings::lacks(std::string_view relative_path) const {
  if (is_plain_file) return true;
  const std::array<const std::optional<FolderListing>*, 3> levels{&bundle_folder, &contents, &resources};
  std::size_t level = 0;
  for (std::size_t start = 0; start <= relative_path.size() && level < levels.size(); ++level) {
    const auto slash = relative_path.find('/', start);
    const auto name =
        relative_path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (*levels[level] && listing_lacks(**levels[level], name)) return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

}  // namespace rackward
