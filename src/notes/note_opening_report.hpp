// The answer of open_note_values: the opened texts, why each of the others does not open, and the
// sentences the window shows the user about them.
#pragma once

#include <nlohmann/json.hpp>

#include "notes/note_value_commands.hpp"

namespace rackward {

// {"values": {note key: text or null}, "unopened": {note key: {"reason", "keyId"}},
//  "sealAgain": [note key], "report": {"summary", "reasons", "restore", "notices"}}
// where reason is "no-key", "key-not-found" or "damaged" and keyId is null when the value names no
// key; every text of the report is empty (and every list empty) when there is nothing to say.
nlohmann::ordered_json note_opening_answer(const NoteOpening& opening);

}  // namespace rackward
