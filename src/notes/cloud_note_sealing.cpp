// The cloud's form over the same sealing as the notes on this computer.
#include "notes/cloud_note_sealing.hpp"

#include <algorithm>

#include "notes/note_sealing.hpp"

namespace rackward {
namespace {

// The header of the cloud form for an account key id: "rkc1:", the id and a colon. It is both the
// start of the stored value and the start of its authenticated data.
std::string header_for(std::string_view key_id) {
  return std::string(cloud_note_prefix) + std::string(key_id) + ":";
}

// "rkc", a version number and a colon: a sealed form, of this version or a later one.
bool has_cloud_mark(std::string_view text) {
  // Any version counts as a mark: "rkc12:x" has two digits and then a colon, so it is marked,
  // while "rkc:" and "rkc1" are not.
  if (!text.starts_with("rkc")) return false;
  std::size_t digits = 0;
  while (3 + digits < text.size() && text[3 + digits] >= '0' && text[3 + digits] <= '9') ++digits;
  return digits > 0 && 3 + digits < text.size() && text[3 + digits] == ':';
}

}  // namespace

std::string seal_cloud_note_value(const NoteKey& account_key, std::string_view note_key, std::string_view text) {
  const auto header = header_for(note_key_id(account_key));
  return header + sealed_base64(account_key, header + std::string(note_key), text);
}

CloudNoteOpening open_cloud_note_value(const NoteKey& account_key, std::string_view note_key, std::string_view sealed) {
  if (!has_cloud_mark(sealed)) return {std::nullopt, CloudNoteProblem::not_sealed};
  const auto header = header_for(note_key_id(account_key));
  // A marked value without this key's header is other_key only when it is "rkc1:", a well-formed
  // key id and a colon. A later mark such as "rkc2:", or a malformed id, is damaged.
  if (!sealed.starts_with(header)) {
    const auto rest = sealed.substr(std::min(sealed.size(), cloud_note_prefix.size()));
    const bool names_a_key = sealed.starts_with(cloud_note_prefix) && rest.size() > note_key_id_length &&
                             is_note_key_id(rest.substr(0, note_key_id_length)) && rest[note_key_id_length] == ':';
    return {std::nullopt, names_a_key ? CloudNoteProblem::other_key : CloudNoteProblem::damaged};
  }
  auto text = opened_base64(account_key, header + std::string(note_key), sealed.substr(header.size()));
  if (!text) return {std::nullopt, CloudNoteProblem::damaged};
  // problem is read only when there is no text, so the damaged given here with an opened text says
  // nothing.
  return {std::move(text), CloudNoteProblem::damaged};
}

}  // namespace rackward
