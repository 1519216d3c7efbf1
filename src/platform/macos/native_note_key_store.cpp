// On macOS the native notes key store is the Keychain.
#include "platform/macos/macos_note_key_store.hpp"

namespace rackward {

std::unique_ptr<NoteKeyStore> make_native_note_key_store() {
  return make_macos_note_key_store();
}

}  // namespace rackward
