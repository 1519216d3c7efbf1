// The report's sentences, counted: how many notes do not open, for which reasons, and how to bring
// a missing key back.
#include "notes/note_opening_report.hpp"

#include <set>
#include <string>
#include <vector>

namespace rackward {
namespace {

// The reason as the answer's JSON names it. The return after the switch covers a value outside the
// three enumerators.
const char* reason_name(UnopenedReason reason) {
  switch (reason) {
    case UnopenedReason::no_key:
      return "no-key";
    case UnopenedReason::key_not_found:
      return "key-not-found";
    case UnopenedReason::damaged:
      return "damaged";
  }
  return "damaged";
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Tallies the unopened values by reason and makes at most one sentence per reason, each starting
// with its count. A reason with no values gives no sentence, so the list is empty when every value
// opened.
std::vector<std::string> reason_sentences(const NoteOpening& opening) {
  std::size_t without_key = 0;
  std::size_t key_missing = 0;
  std::size_t damaged = 0;
  // A set, so each missing key id is named once and in sorted order. Values of the first form name
  // no id and add nothing here.
  std::set<std::string> missing_ids;
  for (const auto& [note_key, unopened] : opening.unopened) {
    switch (unopened.reason) {
      case UnopenedReason::no_key:
        ++without_key;
        break;
      case UnopenedReason::key_not_found:
        ++key_missing;
        if (!unopened.key_id.empty()) missing_ids.insert(unopened.key_id);
        break;
      case UnopenedReason::damaged:
        ++damaged;
        break;
    }
  }
  std::vector<std::string> sentences;
  if (without_key > 0) {
    sentences.push_back(counted(without_key, "was", "were") +
                        " sealed with a key that is missing: this computer holds no key for your notes any more.");
  }
  if (key_missing > 0) {
    std::string ids;
    for (const auto& id : missing_ids) ids += (ids.empty() ? "" : ", ") + id;
    // For ids A and B this is " (keys A, B)", and for A alone " (key A)". When no value names an
    // id, nothing is appended.
    const auto named = ids.empty() ? std::string() : (missing_ids.size() == 1 ? " (key " : " (keys ") + ids + ")";
    sentences.push_back(counted(key_missing, "was", "were") + " sealed with a key that is not on this computer" +
                        named + ".");
  }
  if (damaged > 0) {
    sentences.push_back(counted(damaged, "is", "are") + " damaged: the key is here, but the stored text was changed.");
  }
  return sentences;
}

}  // namespace

// Every note key of opening.values appears under values, with null where it did not open. The
// unopened ones appear again under unopened, with their reason and the key id or null.
nlohmann::ordered_json note_opening_answer(const NoteOpening& opening) {
  auto values = nlohmann::ordered_json::object();
  for (const auto& [note_key, text] : opening.values) {
    values[note_key] = text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
  }
  auto unopened = nlohmann::ordered_json::object();
  for (const auto& [note_key, note] : opening.unopened) {
    unopened[note_key] = {
        {"reason", reason_name(note.reason)},
        {"keyId", note.key_id.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(note.key_id)}};
  }

  // The summary stays empty when every value opened. Otherwise it counts the unopened values, such
  // as "3 reinstall notes cannot be opened."
  std::string summary;
  if (!opening.unopened.empty()) {
    summary = opening.unopened.size() == 1
                  ? std::string("1 reinstall note cannot be opened. Rackward keeps it as it is.")
                  : std::to_string(opening.unopened.size()) +
                        " reinstall notes cannot be opened. Rackward keeps them as they are.";
  }
  // A copy, so the store's notices come first and the sentence about exposed keys is appended
  // without changing the opening.
  auto notices = opening.notices;
  if (opening.opened_with_exposed_key > 0) {
    notices.push_back(counted(opening.opened_with_exposed_key, "note is", "notes are") +
                      " sealed with a key that other users of this computer could read; storing them again seals "
                      "them with a key that only you can read.");
  }
  return {{"values", std::move(values)},
          {"unopened", std::move(unopened)},
          {"sealAgain", opening.to_seal_again},
          {"report",
           {{"summary", summary},
            {"reasons", reason_sentences(opening)},
            {"restore", opening.restore_advice},
            {"notices", notices}}}};
}

}  // namespace rackward
