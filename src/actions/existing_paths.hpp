// Which of a list of paths name a file or a folder on this computer now: the page cannot look at
// the disk, and a plug-in of a saved scan counts as installed here while one of its paths exists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rackward {

// More paths in one call are refused; the page asks once per scan shown.
constexpr std::size_t most_paths_per_existence_check = 100000;
// A longer path is absent: no file system here takes one.
constexpr std::size_t longest_checked_path = 4096;

// Whether the path, as given, names a regular file or a folder. A symbolic link counts as what it
// leads to, as the scan that recorded the path walked through it, so a dangling link is absent.
// A path that is empty, relative, longer than longest_checked_path or holds a NUL is absent
// without asking the file system.
bool path_exists_here(const std::string& path);

// One answer per path, in the order given.
std::vector<bool> find_existing_paths(const std::vector<std::string>& paths);

// The answers as the command's result: a JSON array of booleans, one per path, by index.
std::string existence_to_json_text(const std::vector<bool>& existing);

}  // namespace rackward
