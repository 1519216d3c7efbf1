// On Linux the native notes key store is the Secret Service with the key-file fallback.
#include <iostream>

#include "platform/linux/linux_note_key_store.hpp"

namespace rackward {

std::unique_ptr<NoteKeyStore> make_native_note_key_store() {
  return make_linux_note_key_store({linux_notes_data_folder(), std::cerr});
}

}  // namespace rackward
