// The Linux credential store for the notes keys: the Secret Service, or private key files in the
// application's data folder where no Secret Service answers.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "platform/note_key_store.hpp"

namespace rackward {

struct LinuxNoteKeyStoreSettings {
  // Holds the key files and the lock that makes creating a key atomic; empty when the user has no
  // home folder, and then only the Secret Service can keep keys.
  std::filesystem::path data_folder;
  // Where the warnings go: the one about key files, and what the user should know about a key.
  std::ostream& warnings;
};

std::unique_ptr<NoteKeyStore> make_linux_note_key_store(const LinuxNoteKeyStoreSettings& settings);

}  // namespace rackward
