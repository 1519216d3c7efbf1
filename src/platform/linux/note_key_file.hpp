// The key files that hold notes keys where no Secret Service answers, in the application's data
// folder: one key per file, readable by the user only (0600). The first line is the key's text;
// the lines after it may say when the key was made ("made 2025-03-05T14:07:09.123Z") and that
// other users could once read the file ("exposed"). A key of the ring lives in notes-<id>.key; the
// first versions kept their one key in notes.key, which is read as a key of the ring too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

struct KeyFileContents {
  NoteKey key;
  std::string made;  // empty when the file does not say
  bool exposed = false;
};

// What reading one key file found: the key, or nothing (no file, or a file that is refused), and
// a sentence for the user when there is something to tell.
struct KeyFileReading {
  std::optional<KeyFileContents> contents;
  std::string notice;
};

// notes.key, the key file of the first versions.
std::filesystem::path first_note_key_file_path(const std::filesystem::path& data_folder);
// notes-<id>.key, the key file of one key of the ring.
std::filesystem::path ring_note_key_file_path(const std::filesystem::path& data_folder, std::string_view id);
// account-<user id>.key, the key file of a cloud account's notes key.
std::filesystem::path account_key_file_path(const std::filesystem::path& data_folder, std::string_view user_id);

// Every key file of the ring in the folder, in no particular order.
std::vector<std::filesystem::path> ring_note_key_files(const std::filesystem::path& data_folder);

// Reads one key file without following a link. A file that is not the user's own, not a small
// regular file or holds no key is refused and left as it is; a file that other users could read
// is closed to them and marked exposed for good, since its key may be known.
KeyFileReading read_key_file(const std::filesystem::path& path);

enum class NewKeyFile { written, already_there };

// Writes a key file that must not exist yet, atomically: of two writers the second finds the
// first one's file already there and leaves it as it is.
Outcome<NewKeyFile> write_new_key_file(const std::filesystem::path& path, const KeyFileContents& contents);

// Writes a key file in the place of the one there, atomically.
Outcome<Nothing> replace_key_file(const std::filesystem::path& path, const KeyFileContents& contents);

}  // namespace rackward
