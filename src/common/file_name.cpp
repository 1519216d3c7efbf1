// Reads a path's last component the way the Trash commands name what they move.
#include "common/file_name.hpp"

namespace rackward {

std::optional<std::string> file_name_of(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t slash = path.find('/', begin);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view component = path.substr(begin, end - begin);
    if (!component.empty() && component != ".") last = component;
    if (slash == std::string_view::npos) break;
    begin = slash + 1;
  }
  if (!last || *last == "..") return std::nullopt;
  return std::string(*last);
}

}  // namespace rackward
