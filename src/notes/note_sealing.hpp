// Sealing one note value: XChaCha20-Poly1305 with a fresh nonce, bound to the note's key, in a text
// that says which form it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/note_key_store.hpp"

namespace rackward {

// Every sealed text starts with this version mark; an earlier plain note never does in practice,
// and a later form will have a mark of its own.
inline constexpr std::string_view sealed_note_prefix = "rk1:";

// The sealed text: the mark, then base64 of the 24-byte nonce followed by the ciphertext and its tag.
// The note key (such as "vendor:fabfilter") is authenticated with it, so the text opens under that
// note key only.
std::string seal_note_value(const NoteKey& key, std::string_view note_key, std::string_view text);

// The text that was sealed; nothing when the value is not a sealed text of this form, was sealed
// with another key or under another note key, or was changed in any byte.
std::optional<std::string> open_note_value(const NoteKey& key, std::string_view note_key, std::string_view sealed);

}  // namespace rackward
