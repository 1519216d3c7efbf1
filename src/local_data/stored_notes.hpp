// The notes map and the note-time map in the local database, one row per note key. A note entry is
// kept exactly as the page stores it: a text (a sealed note, or a plain-text note of an earlier
// version) byte for byte, any other JSON value (an unsealed note object of an earlier version) as
// its JSON text. Deleted notes keep their time.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/outcome.hpp"
#include "local_data/local_data_store.hpp"

namespace rackward {

struct StoredNoteEntry {
  enum class Form { text, json };
  std::string key;
  Form form = Form::text;
  std::string value;  // the text itself, or the JSON text of the value
};

// A note key or a scan id and its text.
using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct NotesChange {
  std::vector<StoredNoteEntry> put;
  std::vector<std::string> remove;
  TextPairs times;  // note key to the ISO time of its last change
};

// {"notes": {key: entry, ...}, "noteUpdatedAt": {key: time, ...}}
Outcome<std::string> read_notes(LocalDataStore& store);

// Entries and times are replaced key by key; the rest of both maps stays.
Outcome<Nothing> change_notes(LocalDataStore& store, const NotesChange& change);

// The same change inside a transaction that the caller holds on the store's connection; the
// failure's text, or nothing when it went through.
std::optional<std::string> apply_notes_change(LocalDataStore& store, SqliteConnection& connection,
                                              const NotesChange& change);

}  // namespace rackward
