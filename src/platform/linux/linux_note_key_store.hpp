// The Linux credential store for the notes key: the Secret Service, or a private key file in the
// application's data folder where no Secret Service answers.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "platform/note_key_store.hpp"

namespace rackward {

struct LinuxNoteKeyStoreSettings {
  // Holds the key file and the lock that makes creating a key atomic; empty when the user has no
  // home folder, and then only the Secret Service can keep the key.
  std::filesystem::path data_folder;
  // Where the one warning about the key file goes.
  std::ostream& warnings;
};

std::unique_ptr<NoteKeyStore> make_linux_note_key_store(const LinuxNoteKeyStoreSettings& settings);

}  // namespace rackward
