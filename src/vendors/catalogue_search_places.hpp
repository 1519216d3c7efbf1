// Where catalogue files are looked for, and in which order.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace rackward {

// The places the search order is built from; each is none when it cannot be determined.
struct CatalogueSearchPlaces {
  std::optional<std::filesystem::path> cache_file;
  std::optional<std::filesystem::path> executable_folder;
  std::optional<std::filesystem::path> working_folder;
};

// The folder that holds the running executable, or none when it cannot be determined.
std::optional<std::filesystem::path> running_executable_folder();

// This process's places: the catalogue cache in the data folder, the given executable folder and the
// current working directory.
CatalogueSearchPlaces current_catalogue_search_places(const std::optional<std::filesystem::path>& executable_folder);

// The candidate catalogue files, best first: the cache, beside the executable, in its
// "resources" folder, in the working directory, and in the development source tree below it.
std::vector<std::filesystem::path> catalogue_candidates(const CatalogueSearchPlaces& places);

}  // namespace rackward
