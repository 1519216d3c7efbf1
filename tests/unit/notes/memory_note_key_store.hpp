// MemoryNoteKeyStore: a credential store in memory for the tests of the commands, with the ring as
// a list the test can change (a key lost, a key brought back) and every call counted.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/note_key_store.hpp"

namespace rackward::test_support {

class MemoryNoteKeyStore final : public NoteKeyStore {
 public:
  Outcome<RingKey> sealing_key() override {
    ++calls;
    if (!failure.empty()) return Outcome<RingKey>::failure(failure);
    for (const auto& key : ring.keys) {
      if (!key.exposed) return key;
    }
    auto key = new_note_key();
    if (!key.ok()) return Outcome<RingKey>::failure(key.error());
    ring.keys.insert(ring.keys.begin(), RingKey{key.value(), note_key_id(key.value()), false});
    return ring.keys.front();
  }

  Outcome<NoteKeyRing> key_ring(const std::vector<std::string>& ids) override {
    ++calls;
    wanted_ids = ids;
    if (!failure.empty()) return Outcome<NoteKeyRing>::failure(failure);
    return ring;
  }

  Outcome<Nothing> restore_key(const NoteKey& key) override {
    ++calls;
    if (!failure.empty()) return Outcome<Nothing>::failure(failure);
    const auto id = note_key_id(key);
    if (std::none_of(ring.keys.begin(), ring.keys.end(), [&](const RingKey& held) { return held.key == key; })) {
      ring.keys.push_back(RingKey{key, id, false});
    }
    return Nothing{};
  }

  [[nodiscard]] std::string restore_advice() const override { return "Bring the key back from the backup."; }

  Outcome<std::optional<NoteKey>> account_key(const std::string& user_id) override {
    ++calls;
    if (!failure.empty()) return Outcome<std::optional<NoteKey>>::failure(failure);
    const auto found = account_keys.find(user_id);
    if (found == account_keys.end()) return std::optional<NoteKey>{};
    return std::optional<NoteKey>(found->second);
  }

  Outcome<Nothing> keep_account_key(const std::string& user_id, const NoteKey& key) override {
    ++calls;
    if (!failure.empty()) return Outcome<Nothing>::failure(failure);
    account_keys.insert_or_assign(user_id, key);
    return Nothing{};
  }

  Outcome<Nothing> forget_account_key(const std::string& user_id) override {
    ++calls;
    if (!failure.empty()) return Outcome<Nothing>::failure(failure);
    account_keys.erase(user_id);
    return Nothing{};
  }

  // Takes the key out of the ring, as a keyring reset or a deleted key file does.
  void lose(const std::string& id) {
    std::erase_if(ring.keys, [&](const RingKey& key) { return key.id == id; });
  }

  NoteKeyRing ring;
  std::map<std::string, NoteKey> account_keys;
  std::vector<std::string> wanted_ids;
  std::string failure;  // when not empty, every call fails with it
  int calls = 0;
};

}  // namespace rackward::test_support
