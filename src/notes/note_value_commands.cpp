// protect_note_values and unprotect_note_values over the sealing and the credential store.
#include "notes/note_value_commands.hpp"

#include <sodium.h>

#include "notes/note_sealing.hpp"

namespace rackward {
namespace {

constexpr const char* key_failure = "Could not get the key that protects your notes: ";

bool sealing_ready() {
  return sodium_init() >= 0;
}

}  // namespace

Outcome<NoteValues> protect_note_values(NoteKeyStore& keys, const NoteValues& values) {
  if (values.empty()) return NoteValues{};
  if (!sealing_ready())
    return Outcome<NoteValues>::failure(std::string(key_failure) + "the sealing library did not start");
  const auto key = keys.sealing_key();
  if (!key.ok()) return Outcome<NoteValues>::failure(key_failure + key.error());
  NoteValues sealed;
  for (const auto& [note_key, text] : values) sealed.emplace(note_key, seal_note_value(key.value(), note_key, text));
  return sealed;
}

Outcome<OpenedNoteValues> unprotect_note_values(NoteKeyStore& keys, const NoteValues& values) {
  if (values.empty()) return OpenedNoteValues{};
  if (!sealing_ready()) {
    return Outcome<OpenedNoteValues>::failure(std::string(key_failure) + "the sealing library did not start");
  }
  const auto stored_keys = keys.opening_keys();
  if (!stored_keys.ok()) return Outcome<OpenedNoteValues>::failure(key_failure + stored_keys.error());
  OpenedNoteValues opened;
  for (const auto& [note_key, sealed] : values) {
    std::optional<std::string> text;
    for (const auto& key : stored_keys.value()) {
      text = open_note_value(key, note_key, sealed);
      if (text) break;
    }
    opened.emplace(note_key, std::move(text));
  }
  return opened;
}

}  // namespace rackward
