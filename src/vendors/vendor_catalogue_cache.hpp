// VendorCatalogueCache: the catalogue that the search order picks, kept parsed and indexed for as
// long as the chosen file is unchanged. The search order is still walked at every load, so a
// catalogue written by a refresh is used from the next lookup on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "vendors/catalogue_search_places.hpp"
#include "vendors/vendor_catalogue_index.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

class VendorCatalogueCache final : public VendorCatalogueSource {
 public:
  // Searches this process's places (the data folder, the running executable, the working directory).
  VendorCatalogueCache();
  // Searches the places that the given function names at each load.
  explicit VendorCatalogueCache(std::function<CatalogueSearchPlaces()> places);

  // The first usable candidate file's catalogue, else the compiled-in one (empty should that not
  // parse). A candidate is usable when it is a readable catalogue document that is not an empty
  // list; the same file (same path, size, modification time and inode) is never read twice.
  std::shared_ptr<const VendorCatalogueIndex> load() override;

 private:
  struct FileIdentity {
    std::uintmax_t size = 0;
    std::int64_t modified_nanoseconds = 0;
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  // What a candidate file held when it was last read; no catalogue when it was not usable.
  struct ReadCandidate {
    std::filesystem::path path;
    FileIdentity identity;
    std::shared_ptr<const VendorCatalogueIndex> catalogue;
  };

  static std::optional<FileIdentity> identify(const std::filesystem::path& path);
  // The candidate's catalogue (null when it is not usable), read only when the file changed.
  std::shared_ptr<const VendorCatalogueIndex> candidate_catalogue(const std::filesystem::path& path);
  std::shared_ptr<const VendorCatalogueIndex> compiled_in();

  std::function<CatalogueSearchPlaces()> places_;
  std::vector<ReadCandidate> read_candidates_;
  std::shared_ptr<const VendorCatalogueIndex> compiled_in_;
};

}  // namespace rackward
