// ArgumentReader: takes a command's arguments out of the page's JSON object by exact name and
// strict type, and words the rejection that names the first bad argument and the command.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

class ArgumentReader {
 public:
  // arguments may be null when the caller sent no argument object at all.
  ArgumentReader(std::string_view command, const nlohmann::json* arguments);

  std::optional<std::string> string(std::string_view name);
  std::optional<std::vector<std::string>> string_list(std::string_view name);
  // The same with at most most_elements elements, counted before anything is copied.
  std::optional<std::vector<std::string>> string_list(std::string_view name, std::size_t most_elements);
  // The same for arguments that name files: a NUL character is refused, because everything below
  // (the file system, GIO, a child process) would cut the path there and act on another file.
  std::optional<std::string> path(std::string_view name);
  std::optional<std::vector<std::string>> path_list(std::string_view name);
  // An object whose members are all strings, with at most most_members of them, each at most
  // longest_text bytes long.
  std::optional<std::map<std::string, std::string>> string_map(std::string_view name, std::size_t most_members,
                                                               std::size_t longest_text);
  // An optional argument: JSON null when absent or null, the member otherwise.
  std::optional<nlohmann::json> optional_value(std::string_view name);
  // An argument of any JSON type, for a subsystem's own decoder; nullptr when it is missing (which
  // rejects the call). Valid while the call's arguments are.
  const nlohmann::json* required_value(std::string_view name);
  // The same for an optional argument; nullptr also when it is absent or null.
  const nlohmann::json* optional_member(std::string_view name);
  // Rejects the call because of the named argument, with the decoder's own detail.
  void reject(std::string_view name, std::string_view detail);

  [[nodiscard]] bool rejected() const { return !rejection_.empty(); }
  [[nodiscard]] const std::string& rejection() const { return rejection_; }

 private:
  const nlohmann::json* member(std::string_view name, bool required);

  std::string command_;
  const nlohmann::json* arguments_;
  std::string rejection_;
};

}  // namespace rackward
