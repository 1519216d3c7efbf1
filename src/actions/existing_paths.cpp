// The existence check over stat(2), which both macOS and Linux provide. The path is handed to the
// system as it stands: nothing is resolved, joined or made canonical first.
#include "actions/existing_paths.hpp"

#include <sys/stat.h>

namespace rackward {

bool path_exists_here(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.size() > longest_checked_path) return false;
  if (path.find('\0') != std::string::npos) return false;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

std::vector<bool> find_existing_paths(const std::vector<std::string>& paths) {
  std::vector<bool> existing;
  existing.reserve(paths.size());
  for (const auto& path : paths) existing.push_back(path_exists_here(path));
  return existing;
}

std::string existence_to_json_text(const std::vector<bool>& existing) {
  std::string text = "[";
  text.reserve(existing.size() * 6 + 2);
  for (std::size_t index = 0; index < existing.size(); ++index) {
    if (index > 0) text += ',';
    text += existing[index] ? "true" : "false";
  }
  text += ']';
  return text;
}

}  // namespace rackward
