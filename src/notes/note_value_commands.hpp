// The commands that seal note values for storage and open them again, with the keys of the ring in
// the system's credential store. The page never sees a key.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// Note key (such as "vendor:fabfilter") to a text: the note in readable form, or sealed.
using NoteValues = std::map<std::string, std::string>;
// Note key to the opened text, or nothing for a value that cannot be opened.
using OpenedNoteValues = std::map<std::string, std::optional<std::string>>;

// Why a sealed value does not open.
enum class UnopenedReason {
  no_key,         // no key at all is stored on this computer
  key_not_found,  // the key that sealed it is not among the stored keys
  damaged,        // its key is here, but the text was changed, or it is no sealed text of a known form
};

struct UnopenedNote {
  UnopenedReason reason;
  std::string key_id;  // the id the value names, for key_not_found; empty when it names none
};

// What opening a set of values found.
struct NoteOpening {
  OpenedNoteValues values;
  std::map<std::string, UnopenedNote> unopened;
  // Values that opened but should be stored again, so that the newest key seals them: opened only
  // with a key that other users could read, or sealed in the first form, which names no key.
  std::vector<std::string> to_seal_again;
  // How many of those opened only with a key that other users could read.
  std::size_t opened_with_exposed_key = 0;
  std::vector<std::string> notices;  // the credential store's, about the keys it holds
  std::string restore_advice;        // the credential store's
};

// Each value sealed under its note key with the newest key of the ring, made on first use.
Outcome<NoteValues> protect_note_values(NoteKeyStore& keys, const NoteValues& values);

// Each value opened with the key that sealed it; a value that does not open says why, while the
// others still open.
Outcome<NoteOpening> open_note_values(NoteKeyStore& keys, const NoteValues& values);

// The opened texts alone, nothing for each value that does not open.
Outcome<OpenedNoteValues> unprotect_note_values(NoteKeyStore& keys, const NoteValues& values);

// Keeps a key that the user brings back, given as its text (the base64 in a key file or a keyring
// entry), beside the keys of the ring; answers with its id.
Outcome<std::string> restore_note_key(NoteKeyStore& keys, const std::string& key_text);

}  // namespace rackward
