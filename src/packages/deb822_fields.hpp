// The fields of one paragraph of a Debian control-style file (dpkg's status file, a machine-readable
// copyright file): "Name: value" lines, continued by lines that begin with a blank or a tab, and
// paragraphs parted by blank lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// Calls visit(paragraph) for each paragraph of the text, in order, until visit answers false.
// A paragraph is handed over as the text of its lines.
template <typename Visit>
void for_each_paragraph(std::string_view text, Visit&& visit);

// The value of a field of the paragraph, its name compared without regard to ASCII case: the text
// after the colon on the field's first line, trimmed, then each continuation line trimmed, all
// joined with line feeds. None when the paragraph has no such field.
std::optional<std::string> field_value(std::string_view paragraph, std::string_view name);

// Whether a line holds only blanks and tabs (a paragraph separator).
bool is_blank_line(std::string_view line);

template <typename Visit>
void for_each_paragraph(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  std::size_t paragraph_start = std::string_view::npos;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const auto line = text.substr(start, end - start);
    if (is_blank_line(line)) {
      if (paragraph_start != std::string_view::npos && !visit(text.substr(paragraph_start, start - paragraph_start))) {
        return;
      }
      paragraph_start = std::string_view::npos;
    } else if (paragraph_start == std::string_view::npos) {
      paragraph_start = start;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  if (paragraph_start != std::string_view::npos) visit(text.substr(paragraph_start));
}

}  // namespace rackward
