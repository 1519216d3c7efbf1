// The backend's text library: raw bytes as UTF-8 text, Unicode white space, splitting, case
// mapping and plain replacement. Every subsystem uses these; none keeps a copy of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// Well-formed UTF-8 only: overlong forms, surrogates and code points above U+10FFFF are refused.
bool is_utf8_text(std::string_view bytes);
// Replaces every maximal invalid byte sequence with U+FFFD, as file names and answers of web sites
// are shown to users.
std::string text_from_bytes(std::string_view bytes);

bool is_unicode_whitespace(char32_t character);
// Both ends trimmed of Unicode white space. Bytes that are not valid UTF-8 count as text.
std::string_view trim_whitespace(std::string_view text);
bool is_blank(std::string_view text);
// The pieces between runs of Unicode white space; empty pieces are left out.
std::vector<std::string_view> split_at_whitespace(std::string_view text);
// Both ends stripped of every byte that appears in characters (ASCII characters only).
std::string_view strip_ascii_characters(std::string_view text, std::string_view characters);

// Full Unicode lower case, the same in every locale and without context rules (a final capital
// sigma becomes σ); U+0130 becomes "i" and a combining dot. Bytes that are not UTF-8 stay as they are.
std::string to_unicode_lower(std::string_view text);
// Full Unicode upper case of valid UTF-8 (ß becomes SS). ASCII letters are raised the same way in
// every locale; beyond ASCII the process's locale may matter.
std::string to_unicode_upper(std::string_view text);
// The text with only its first character upper-cased (which may yield more than one character).
std::string upper_first_character(std::string_view text);

// ASCII-only case folding, for schemes, host names, endings and markers that are plain ASCII.
std::string to_ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view left, std::string_view right);

// Every occurrence of piece, left to right and without overlaps; an empty piece changes nothing.
void replace_every(std::string& text, std::string_view piece, std::string_view replacement);
void remove_every(std::string& text, std::string_view piece);

}  // namespace rackward
