// Texts from elsewhere (names, paths, versions) made safe to print on a terminal: no byte that is
// not UTF-8 and no character that steers the terminal reaches it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rackward {

struct TerminalText {
  std::string text;
  std::size_t width = 0;  // in characters
};

// Invalid bytes, C0 and C1 controls, DEL and the bidirectional controls that reorder what a
// terminal shows become U+FFFD.
TerminalText terminal_text(std::string_view bytes);

}  // namespace rackward
