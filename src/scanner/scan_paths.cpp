// Path comparison forms and exclusion.
#include "scanner/scan_paths.hpp"

#include <algorithm>
#include <unordered_set>

#include "common/unicode_text.hpp"

namespace rackward {

namespace {

std::string folder_text(std::string_view path) {
  std::string form(trim_whitespace(path));
  std::replace(form.begin(), form.end(), '\\', '/');
  while (form.size() > 1 && form.back() == '/') form.pop_back();
  return form;
}

}  // namespace

std::string normalize_path_for_compare(std::string_view path) {
  return to_unicode_lower(folder_text(path));
}

// The lists come from the page and may be long; a set keeps the repeat test constant per path.
std::vector<std::string> normalized_unique_paths(const std::vector<std::string>& paths) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> forms;
  for (const auto& path : paths) {
    if (is_blank(path)) continue;
    auto form = normalize_path_for_compare(path);
    if (seen.insert(form).second) forms.push_back(std::move(form));
  }
  return forms;
}

std::vector<std::string> unique_folders_to_walk(const std::vector<std::string>& paths) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> folders;
  for (const auto& path : paths) {
    if (is_blank(path)) continue;
    if (!seen.insert(normalize_path_for_compare(path)).second) continue;
    folders.push_back(folder_text(path));
  }
  return folders;
}

bool path_is_excluded(std::string_view path, const std::vector<std::string>& excludes) {
  if (excludes.empty()) return false;
  const auto form = normalize_path_for_compare(text_from_bytes(path));
  return std::any_of(excludes.begin(), excludes.end(), [&](const std::string& exclude) {
    return form == exclude ||
           (form.size() > exclude.size() && form.starts_with(exclude) && form[exclude.size()] == '/');
  });
}

}  // namespace rackward
