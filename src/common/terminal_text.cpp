// Printing texts from elsewhere on a terminal.
#include "common/terminal_text.hpp"

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// C0 and C1 controls, DEL, and the bidirectional controls that reorder what a terminal shows.
bool steers_terminal(char32_t character) {
  return character < 0x20 || (character >= 0x7f && character <= 0x9f) || (character >= 0x202a && character <= 0x202e) ||
         (character >= 0x2066 && character <= 0x2069) || character == 0x200e || character == 0x200f;
}

}  // namespace

TerminalText terminal_text(std::string_view bytes) {
  const auto text = text_from_bytes(bytes);
  std::string result;
  std::size_t width = 0;
  for (std::size_t index = 0; index < text.size();) {
    const auto lead = static_cast<unsigned char>(text[index]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t character = length == 1 ? lead : static_cast<char32_t>(lead & (0x7fu >> length));
    for (std::size_t next = 1; next < length && index + next < text.size(); ++next) {
      character = (character << 6) | (static_cast<char32_t>(static_cast<unsigned char>(text[index + next])) & 0x3fu);
    }
    if (steers_terminal(character)) {
      result += replacement_character;
    } else {
      result.append(text, index, length);
    }
    ++width;
    index += length;
  }
  return {std::move(result), width};
}

}  // namespace rackward
