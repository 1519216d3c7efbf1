// Stand-ins for the file actions and the credential store in benchmarks that measure commands
// which never reach either: every call fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_actions.hpp"
#include "platform/note_key_store.hpp"

namespace rackward::bench {

// Refuses trash and reveal with the same message, so a benchmark that did reach them would see a
// failure rather than a change on disk.
class UnusedFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>&) override {
    return Outcome<TrashReport>::failure("not here");
  }
  Outcome<Nothing> reveal(const std::string&) override { return Outcome<Nothing>::failure("not here"); }
  // Answers fixed values, so a command naming this computer still gets a result;
  // get_machine_identity then overwrites the machine id from the data folder.
  MachineIdentity machine_identity() override { return {"Studio", "Linux"}; }
};

// Every key operation fails, so nothing is read from or written to a real credential store.
class UnusedNoteKeys final : public NoteKeyStore {
 public:
  Outcome<RingKey> sealing_key() override { return Outcome<RingKey>::failure("not here"); }
  Outcome<NoteKeyRing> key_ring(const std::vector<std::string>&) override {
    return Outcome<NoteKeyRing>::failure("not here");
  }
  Outcome<Nothing> restore_key(const NoteKey&) override { return Outcome<Nothing>::failure("not here"); }
  // The one member that cannot fail, because it returns text rather than an Outcome; its answer is
  // empty.
  [[nodiscard]] std::string restore_advice() const override { return {}; }
  Outcome<std::optional<NoteKey>> account_key(const std::string&) override {
    return Outcome<std::optional<NoteKey>>::failure("not here");
  }
  Outcome<Nothing> keep_account_key(const std::string&, const NoteKey&) override {
    return Outcome<Nothing>::failure("not here");
  }
  Outcome<Nothing> forget_account_key(const std::string&) override { return Outcome<Nothing>::failure("not here"); }
};

}  // namespace rackward::bench
