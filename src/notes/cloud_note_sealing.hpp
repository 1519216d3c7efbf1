// The form of a note in the cloud: sealed with the account's notes key, so that the cloud holds no
// note in the clear. "rkc1:", the id of the account key, ":", then base64 of the 24-byte nonce
// followed by the ciphertext and its tag; the mark, the id and the note key are authenticated with
// it, so that a value moved to another note (or another account) does not open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/note_key_store.hpp"

namespace rackward {

inline constexpr std::string_view cloud_note_prefix = "rkc1:";

std::string seal_cloud_note_value(const NoteKey& account_key, std::string_view note_key, std::string_view text);

// Why a cloud value does not open.
enum class CloudNoteProblem {
  not_sealed,  // no mark: a note that an earlier version kept in the cloud in the clear
  other_key,   // sealed with another account key than the one held here
  damaged,     // changed, moved to another note, or of a form this version does not know
};

struct CloudNoteOpening {
  std::optional<std::string> text;
  CloudNoteProblem problem = CloudNoteProblem::damaged;  // when there is no text
};

CloudNoteOpening open_cloud_note_value(const NoteKey& account_key, std::string_view note_key, std::string_view sealed);

}  // namespace rackward
