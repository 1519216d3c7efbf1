// BundleListings: what the walk saw of a bundle's own folders while it walked through the bundle
// for other formats. A metadata file that a listed folder lacks is not opened: a bundle of one
// format lies in the walks of the others, and each failed open of a missing file costs a system
// call that the listing has already answered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_listing.hpp"

namespace rackward {

struct BundleListings {
  std::string bundle;  // the bundle's path
  // The bundle's folder, its Contents and Contents/Resources, as listed; none when the walk did
  // not list that folder (excluded, not a folder, already walked).
  std::optional<FolderListing> bundle_folder;
  std::optional<FolderListing> contents;
  std::optional<FolderListing> resources;
  // The listing showed a regular file, which holds no files at all (a single-file plug-in).
  bool is_plain_file = false;

  // Keeps the listing of a folder that is one of the three.
  void take(std::string_view folder, const FolderListing& listing);
  // Whether the file at this path below the bundle ("Contents/Info.plist") cannot be there,
  // because a folder on its way was listed without the next name. A name that differs only in
  // the case of its letters, or a name that is not ASCII, counts as present: it may be the same
  // file on a file system that ignores case.
  [[nodiscard]] bool lacks(std::string_view relative_path) const;
};

}  // namespace rackward
