// The two commands that seal note values for storage and open them again, with the key from the
// system's credential store. The page never sees the key.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// Note key (such as "vendor:fabfilter") to a text: the note in readable form, or sealed.
using NoteValues = std::map<std::string, std::string>;
// Note key to the opened text, or nothing for a value that cannot be opened.
using OpenedNoteValues = std::map<std::string, std::optional<std::string>>;

// Each value sealed under its note key with the sealing key, which is created on first use.
Outcome<NoteValues> protect_note_values(NoteKeyStore& keys, const NoteValues& values);

// Each value opened with the first stored key that opens it. A value that no key opens (another
// key, damaged, not sealed) comes back as nothing while the others still open.
Outcome<OpenedNoteValues> unprotect_note_values(NoteKeyStore& keys, const NoteValues& values);

}  // namespace rackward
