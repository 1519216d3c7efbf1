// Sealing one note value: XChaCha20-Poly1305 with a fresh nonce, bound to the note's key, in a text
// that says which form it is and which key of the ring sealed it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/note_key_store.hpp"

namespace rackward {

// The form every value is sealed in: this mark, the id of the key that sealed it, ":", then
// base64 of the 24-byte nonce followed by the ciphertext and its tag. The mark, the id and the
// note key (such as "vendor:fabfilter") are authenticated with it, so the text opens under that
// note key only. An earlier plain note never starts with a mark in practice.
inline constexpr std::string_view sealed_note_prefix = "rk2:";
// The form of the first versions, without a key id: the mark, then the base64. Values of this form
// still open, with whichever key of the ring sealed them.
inline constexpr std::string_view first_sealed_note_prefix = "rk1:";

std::string seal_note_value(const RingKey& key, std::string_view note_key, std::string_view text);

// What a stored text says of itself, before any key is tried.
struct SealedNoteForm {
  enum class Kind {
    with_key_id,     // the current form; key_id names the key
    without_key_id,  // the form of the first versions
    unknown,         // no mark that this version knows, or a mark without a well-formed key id
  };
  Kind kind;
  std::string key_id;
};
SealedNoteForm sealed_note_form(std::string_view sealed);

// The text that was sealed; nothing when the value is not a sealed text of a known form, was sealed
// with another key or under another note key, or was changed in any byte.
std::optional<std::string> open_note_value(const NoteKey& key, std::string_view note_key, std::string_view sealed);

// The sealing beneath both forms, shared with the cloud's form: base64 of a fresh nonce and the
// ciphertext of text, with associated as the authenticated data.
std::string sealed_base64(const NoteKey& key, std::string_view associated, std::string_view text);
std::optional<std::string> opened_base64(const NoteKey& key, std::string_view associated, std::string_view encoded);

}  // namespace rackward
