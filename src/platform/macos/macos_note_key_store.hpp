// The macOS credential store for the notes key: a generic password in the user's Keychain, reached
// through the `security` command-line tool.
#pragma once

#include <memory>

#include "platform/note_key_store.hpp"

namespace rackward {

std::unique_ptr<NoteKeyStore> make_macos_note_key_store();

}  // namespace rackward
