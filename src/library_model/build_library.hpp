// The library of one scan from the scanner's records, as the window builds it: one plug-in per
// group key with its formats, versions and paths, its best name and vendor, sorted by name.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "library_model/library_records.hpp"
#include "library_model/name_collation.hpp"

namespace rackward {

// The computer that was scanned, as the machine identity names it.
struct ScannedMachine {
  std::string name;
  std::string platform;
};

struct LibraryBuilding {
  ScannedMachine machine;
  std::string now;          // the time stamped on every plug-in
  std::string search_page;  // the web search engine's search address
  const NameCollator& collator;
};

// records: the scanner's records as JSON (an array; any element of any shape yields a plug-in).
std::vector<LibraryPlugin> build_library(const nlohmann::json& records, const LibraryBuilding& building);

}  // namespace rackward
