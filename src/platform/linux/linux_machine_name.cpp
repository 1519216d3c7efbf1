// Reads the host names from the files systemd-hostnamed keeps them in, so no daemon is needed.
#include "platform/linux/linux_machine_name.hpp"

#include <unistd.h>

#include <array>

#include "common/file_reading.hpp"
#include "common/unicode_text.hpp"
#include "platform/linux/environment_file.hpp"

namespace rackward {
namespace {

// Blanks around a line of these files are layout; a value's own white space is trimmed later.
std::string_view trim_ascii_blanks(std::string_view line) {
  return strip_ascii_characters(line, " \t\r");
}

std::optional<std::string> usable_name(std::optional<std::string> candidate) {
  if (!candidate || !is_utf8_text(*candidate)) return std::nullopt;
  auto name = std::string(trim_whitespace(*candidate));
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> kernel_hostname() {
  std::array<char, 256> buffer{};
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace

std::optional<std::string> pretty_hostname_from_machine_info(std::string_view machine_info) {
  return environment_file_value(machine_info, "PRETTY_HOSTNAME");
}

std::optional<std::string> hostname_from_hostname_file(std::string_view hostname_file) {
  std::size_t begin = 0;
  while (begin < hostname_file.size()) {
    auto end = hostname_file.find('\n', begin);
    if (end == std::string_view::npos) end = hostname_file.size();
    const auto line = trim_ascii_blanks(hostname_file.substr(begin, end - begin));
    if (!line.empty() && !line.starts_with('#')) return std::string(line);
    begin = end + 1;
  }
  return std::nullopt;
}

std::string linux_machine_name(const std::string& machine_info_path, const std::string& hostname_path) {
  if (const auto machine_info = read_whole_file(machine_info_path)) {
    if (auto name = usable_name(pretty_hostname_from_machine_info(*machine_info))) return *name;
  }
  if (const auto hostname_file = read_whole_file(hostname_path)) {
    if (auto name = usable_name(hostname_from_hostname_file(*hostname_file))) return *name;
  }
  if (auto name = usable_name(kernel_hostname())) return *name;
  return "This Computer";
}

}  // namespace rackward
