// The active scan's library as a CSV file, with "installed here" worked out as the window does: by
// the paths that exist now and the newest scan of this computer.
#pragma once

#include <filesystem>
#include <string>

#include "common/outcome.hpp"
#include "library_model/this_computer.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

// The CSV text of the active scan; fails when there is no scan.
Outcome<std::string> active_library_csv(LocalDataStore& store, const ThisComputer& computer);

// The same, written atomically to path; answers the number of plug-ins (rows below the header).
Outcome<std::size_t> export_library_csv(LocalDataStore& store, const ThisComputer& computer,
                                        const std::filesystem::path& path);

}  // namespace rackward
