// The key file that holds the notes key where no Secret Service answers: readable by the user only
// (0600) in a folder of the user's only (0700), created atomically so that two processes that start
// at once end up with one key.
#pragma once

#include <filesystem>
#include <optional>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

// The key file inside the application's data folder.
std::filesystem::path note_key_file_path(const std::filesystem::path& data_folder);

// The key in the file; nothing when there is no file. Fails when the file cannot be read or holds
// no key, so that a damaged file is never replaced by a new key that opens none of the notes.
Outcome<std::optional<NoteKey>> read_note_key_file(const std::filesystem::path& data_folder);

// The key in the file, or a new key written there when there is none yet. Of two processes that
// create one at once, the second reads the first one's key.
Outcome<NoteKey> read_or_create_note_key_file(const std::filesystem::path& data_folder);

// Creates the data folder (0700) and its missing parents.
Outcome<Nothing> create_private_folder(const std::filesystem::path& folder);

}  // namespace rackward
