// The search over catalogue files, with each file parsed and indexed once per version of it.
#include "vendors/vendor_catalogue_cache.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "common/file_reading.hpp"
#include "vendors/vendor_catalogue_document.hpp"

namespace rackward {
namespace {

std::shared_ptr<const VendorCatalogueIndex> index_if_usable(std::string_view text) {
  auto rows = parse_vendor_catalogue(text);
  if (!rows.ok() || rows.value().empty()) return nullptr;
  return std::make_shared<const VendorCatalogueIndex>(std::move(rows).value());
}

}  // namespace

// The running executable stays where it is for the life of the process, so its folder is looked up
// once; the data folder and the working directory are looked up at every load.
VendorCatalogueCache::VendorCatalogueCache()
    : VendorCatalogueCache([executable_folder = running_executable_folder()] {
        return current_catalogue_search_places(executable_folder);
      }) {}

VendorCatalogueCache::VendorCatalogueCache(std::function<CatalogueSearchPlaces()> places)
    : places_(std::move(places)) {}

std::shared_ptr<const VendorCatalogueIndex> VendorCatalogueCache::load() {
  const auto candidates = catalogue_candidates(places_());
  // Forget files that are no longer candidates (the data folder or the working directory changed).
  std::erase_if(read_candidates_, [&](const ReadCandidate& read) {
    return std::find(candidates.begin(), candidates.end(), read.path) == candidates.end();
  });
  for (const auto& candidate : candidates) {
    if (auto catalogue = candidate_catalogue(candidate)) return catalogue;
  }
  return compiled_in();
}

std::optional<VendorCatalogueCache::FileIdentity> VendorCatalogueCache::identify(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return FileIdentity{
      .size = static_cast<std::uintmax_t>(status.st_size),
      .modified_nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count(),
      .device = static_cast<std::uintmax_t>(status.st_dev),
      .inode = static_cast<std::uintmax_t>(status.st_ino),
  };
}

std::shared_ptr<const VendorCatalogueIndex> VendorCatalogueCache::candidate_catalogue(
    const std::filesystem::path& path) {
  const auto identity = identify(path);
  const auto remembered = std::find_if(read_candidates_.begin(), read_candidates_.end(),
                                       [&](const ReadCandidate& read) { return read.path == path; });
  if (!identity) {
    if (remembered != read_candidates_.end()) read_candidates_.erase(remembered);
    return nullptr;
  }
  if (remembered != read_candidates_.end() && remembered->identity == *identity) return remembered->catalogue;

  const auto text = read_whole_file(path, vendor_catalogue_size_limit);
  auto catalogue = text ? index_if_usable(*text) : nullptr;
  // A file that changed while it was read (a refresh rewriting it) is used as read but not
  // remembered, so the next load reads it again.
  if (identify(path) == identity) {
    if (remembered != read_candidates_.end()) {
      remembered->identity = *identity;
      remembered->catalogue = catalogue;
    } else {
      read_candidates_.push_back(ReadCandidate{path, *identity, catalogue});
    }
  } else if (remembered != read_candidates_.end()) {
    read_candidates_.erase(remembered);
  }
  return catalogue;
}

std::shared_ptr<const VendorCatalogueIndex> VendorCatalogueCache::compiled_in() {
  if (!compiled_in_) {
    auto rows = parse_vendor_catalogue(compiled_in_vendor_catalogue());
    compiled_in_ =
        std::make_shared<const VendorCatalogueIndex>(rows.ok() ? std::move(rows).value() : std::vector<VendorInfo>{});
  }
  return compiled_in_;
}

}  // namespace rackward
