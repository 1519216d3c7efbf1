// Fixtures for the vendor tests: catalogue files, and the working directory set for one test and
// restored afterwards, beside the shared temporary folder, files and environment variables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/file_contents.hpp"
#include "support/scoped_environment_variable.hpp"
#include "support/temporary_folder.hpp"
#include "vendors/vendor_catalogue.hpp"

namespace rackward::test_support {

inline VendorInfo vendor_row(std::string display_name, std::string domain, std::string download_url,
                             std::vector<std::string> aliases) {
  return VendorInfo{std::move(display_name), std::move(domain), std::move(download_url), std::move(aliases)};
}

inline std::string catalogue_text(const std::vector<VendorInfo>& rows) {
  auto document = nlohmann::json::array();
  for (const auto& row : rows) {
    document.push_back({{"display_name", row.display_name},
                        {"domain", row.domain},
                        {"download_url", row.download_url},
                        {"aliases", row.aliases}});
  }
  return document.dump(2);
}

// A one-row catalogue whose row is named display_name, to tell catalogue files apart.
inline std::string catalogue_named(const std::string& display_name) {
  return catalogue_text({vendor_row(display_name, "example.com", "https://example.com/downloads", {display_name})});
}

class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
  ~ScopedWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace rackward::test_support
