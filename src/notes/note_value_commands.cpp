// protect_note_values, open_note_values and restore_note_key over the sealing and the key ring.
#include "notes/note_value_commands.hpp"

#include <sodium.h>

#include <algorithm>
#include <set>

#include "notes/note_sealing.hpp"

namespace rackward {
namespace {

constexpr const char* key_failure = "Could not get the key that protects your notes: ";

// sodium_init returns 0 the first time, 1 when libsodium has already started and -1 on failure, so
// calling it before each command is harmless.
bool sealing_ready() {
  return sodium_init() >= 0;
}

// The keys of the ring that may have sealed a value of this form, the newest first.
std::vector<const RingKey*> candidate_keys(const NoteKeyRing& ring, const SealedNoteForm& form) {
  std::vector<const RingKey*> keys;
  for (const auto& key : ring.keys) {
    if (form.kind == SealedNoteForm::Kind::without_key_id || key.id == form.key_id) keys.push_back(&key);
  }
  return keys;
}

}  // namespace

Outcome<NoteValues> protect_note_values(NoteKeyStore& keys, const NoteValues& values) {
  // An empty map is answered before libsodium or the key store is touched.
  if (values.empty()) return NoteValues{};
  if (!sealing_ready())
    return Outcome<NoteValues>::failure(std::string(key_failure) + "the sealing library did not start");
  const auto key = keys.sealing_key();
  if (!key.ok()) return Outcome<NoteValues>::failure(key_failure + key.error());
  NoteValues sealed;
  for (const auto& [note_key, text] : values) sealed.emplace(note_key, seal_note_value(key.value(), note_key, text));
  return sealed;
}

Outcome<NoteOpening> open_note_values(NoteKeyStore& keys, const NoteValues& values) {
  NoteOpening opening;
  if (values.empty()) return opening;
  if (!sealing_ready()) {
    return Outcome<NoteOpening>::failure(std::string(key_failure) + "the sealing library did not start");
  }
  // The first pass collects the ids that values of the current form name, each once, and passes
  // them to key_ring.
  std::set<std::string> wanted;
  for (const auto& [note_key, sealed] : values) {
    const auto form = sealed_note_form(sealed);
    if (form.kind == SealedNoteForm::Kind::with_key_id) wanted.insert(form.key_id);
  }
  const auto ring = keys.key_ring({wanted.begin(), wanted.end()});
  if (!ring.ok()) return Outcome<NoteOpening>::failure(key_failure + ring.error());
  opening.notices = ring.value().notices;

  for (const auto& [note_key, sealed] : values) {
    const auto form = sealed_note_form(sealed);
    std::optional<std::string> text;
    const RingKey* opener = nullptr;
    const auto candidates = candidate_keys(ring.value(), form);
    // The first candidate whose tag check passes is the opener, and the rest are not tried.
    for (const auto* key : candidates) {
      text = open_note_value(key->key, note_key, sealed);
      if (text) {
        opener = key;
        break;
      }
    }
    // A value opened with an exposed key, or sealed in the first form, is listed to be sealed
    // again. Only the exposed case is counted.
    if (opener != nullptr) {
      const bool first_form = form.kind == SealedNoteForm::Kind::without_key_id;
      if (opener->exposed) ++opening.opened_with_exposed_key;
      if (opener->exposed || first_form) opening.to_seal_again.push_back(note_key);
    } else if (form.kind == SealedNoteForm::Kind::unknown) {
      opening.unopened.emplace(note_key, UnopenedNote{UnopenedReason::damaged, {}});
    } else if (ring.value().keys.empty()) {
      opening.unopened.emplace(note_key, UnopenedNote{UnopenedReason::no_key, {}});
    } else if (candidates.empty() || form.kind == SealedNoteForm::Kind::without_key_id) {
      // A value of the first form names no key: one that no key opens most likely lost its key.
      opening.unopened.emplace(note_key, UnopenedNote{UnopenedReason::key_not_found, form.key_id});
    } else {
      opening.unopened.emplace(note_key, UnopenedNote{UnopenedReason::damaged, {}});
    }
    // Every value gets an entry in values, which stays empty when it did not open.
    opening.values.emplace(note_key, std::move(text));
  }
  // Restore advice is asked for only when some value lacks its key; damaged values alone get none.
  if (std::any_of(opening.unopened.begin(), opening.unopened.end(),
                  [](const auto& entry) { return entry.second.reason != UnopenedReason::damaged; })) {
    opening.restore_advice = keys.restore_advice();
  }
  return opening;
}

Outcome<OpenedNoteValues> unprotect_note_values(NoteKeyStore& keys, const NoteValues& values) {
  auto opening = open_note_values(keys, values);
  if (!opening.ok()) return Outcome<OpenedNoteValues>::failure(opening.error());
  return std::move(opening).value().values;
}

Outcome<std::string> restore_note_key(NoteKeyStore& keys, const std::string& key_text) {
  std::string_view text = key_text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto key = note_key_from_text(text);
  if (!key) {
    return Outcome<std::string>::failure(
        "This is not a Rackward notes key: a key is 44 letters, digits and signs ending in =, as on the first line "
        "of a key file or in the keyring entry.");
  }
  const auto kept = keys.restore_key(*key);
  if (!kept.ok()) return Outcome<std::string>::failure("Could not keep the key: " + kept.error());
  return note_key_id(*key);
}

}  // namespace rackward
