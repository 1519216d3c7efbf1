// On Linux the native notes key store is the Secret Service with the key-file fallback in the
// application's data folder.
#include <iostream>

#include "platform/application_folders.hpp"
#include "platform/linux/linux_note_key_store.hpp"

namespace rackward {

std::unique_ptr<NoteKeyStore> make_native_note_key_store() {
  return make_linux_note_key_store({application_data_folder().value_or(std::filesystem::path()), std::cerr});
}

}  // namespace rackward
