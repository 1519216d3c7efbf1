// UnreachableNoteKeyStore: a credential store that the calls of a test must never reach; every
// call fails and is counted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/note_key_store.hpp"

namespace rackward::test_support {

// Stands in for a NoteKeyStore in tests that must make no credential call. Every overridden call
// except restore_advice goes through refused. refused adds one to the public calls counter and
// returns a failed Outcome, so a test can check that calls stayed at zero. restore_advice returns
// an empty text and is not counted.
class UnreachableNoteKeyStore final : public NoteKeyStore {
 public:
  Outcome<RingKey> sealing_key() override { return refused<RingKey>(); }
  Outcome<NoteKeyRing> key_ring(const std::vector<std::string>&) override { return refused<NoteKeyRing>(); }
  Outcome<Nothing> restore_key(const NoteKey&) override { return refused<Nothing>(); }
  [[nodiscard]] std::string restore_advice() const override { return {}; }
  Outcome<std::optional<NoteKey>> account_key(const std::string&) override { return refused<std::optional<NoteKey>>(); }
  Outcome<Nothing> keep_account_key(const std::string&, const NoteKey&) override { return refused<Nothing>(); }
  Outcome<Nothing> forget_account_key(const std::string&) override { return refused<Nothing>(); }
  int calls = 0;

 private:
  template <typename T>
  Outcome<T> refused() {
    ++calls;
    return Outcome<T>::failure("no key here");
  }
};

}  // namespace rackward::test_support
