// Programs, folder listings and waiting for files for the file command tests, beside the shared
// temporary folder, files and environment variables.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/file_contents.hpp"
#include "support/scoped_environment_variable.hpp"
#include "support/temporary_folder.hpp"

namespace rackward::test_support {

namespace fs = std::filesystem;

inline void write_program(const fs::path& path, const std::string& content) {
  write_file(path, content);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Names (not paths) of the entries of a folder, sorted; empty when the folder does not exist.
inline std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Waits for a file that a background process writes; false when it never comes.
inline bool wait_for_file(const fs::path& path) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace rackward::test_support
