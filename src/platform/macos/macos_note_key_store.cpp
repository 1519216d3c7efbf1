// The Keychain form. `security` is started with an argument vector, never through a shell; a key
// is added through its interactive mode on standard input, so that it never appears among the
// arguments of a process, which every user of the computer can read.
//
// The Keychain cannot list items without reading every item of the user, so every key is a
// generic password of the service app.rackward.rackward under an account that names it, and is
// found by the id that the sealed values carry: "reinstall-notes-key-<id>". The account
// "reinstall-notes-key-newest" holds the id of the key that seals; "reinstall-notes-key" is the one
// key of the first versions, which still opens what it sealed. Adding a key never replaces an item,
// so a key made while another went missing never takes its place.
#include "platform/macos/macos_note_key_store.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/macos/child_process.hpp"

namespace rackward {
namespace {

constexpr const char* service_name = "app.rackward.rackward";
constexpr const char* first_key_account = "reinstall-notes-key";
constexpr const char* newest_key_account = "reinstall-notes-key-newest";
// What `security` exits with when the Keychain holds no such item.
constexpr int item_not_found_status = 44;

std::string ring_key_account(const std::string& id) {
  return std::string(first_key_account) + "-" + id;
}

std::string account_key_account(const std::string& user_id) {
  return "account-notes-key-" + user_id;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string failure_text(const ProcessOutput& output) {
  const auto said = trimmed(output.standard_error);
  return said.empty() ? "security exited with status " + std::to_string(output.exit_status) : said;
}

// The password of the item; nothing when the Keychain holds no such item.
Outcome<std::optional<std::string>> find_password(const std::string& account) {
  using Result = Outcome<std::optional<std::string>>;
  auto output = run_to_completion("security", {"find-generic-password", "-s", service_name, "-a", account, "-w"});
  if (!output.ok()) return Result::failure("cannot start security: " + output.error());
  if (output.value().exit_status == item_not_found_status) return std::optional<std::string>{};
  if (!output.value().succeeded) return Result::failure("the Keychain did not answer: " + failure_text(output.value()));
  return std::optional<std::string>(trimmed(std::move(output.value().standard_output)));
}

Outcome<std::optional<NoteKey>> find_key(const std::string& account) {
  using Result = Outcome<std::optional<NoteKey>>;
  const auto password = find_password(account);
  if (!password.ok()) return Result::failure(password.error());
  if (!password.value()) return std::optional<NoteKey>{};
  auto key = note_key_from_text(*password.value());
  if (!key) return Result::failure("the Keychain holds a notes key that is not a key");
  return std::optional<NoteKey>(std::move(*key));
}

enum class Adding { keep_existing, replace_existing };

// Adds the item; what `security` said when it refused, for the caller that finds it missing after.
Outcome<std::string> add_password(const std::string& account, const std::string& password, Adding adding) {
  const std::string command = std::string("add-generic-password ") + (adding == Adding::replace_existing ? "-U " : "") +
                              "-s " + service_name + " -a " + account + " -w " + password + "\n";
  const auto added = run_to_completion("security", {"-i"}, command);
  if (!added.ok()) return Outcome<std::string>::failure("cannot start security: " + added.error());
  return failure_text(added.value());
}

class MacosNoteKeyStore final : public NoteKeyStore {
 public:
  Outcome<RingKey> sealing_key() override {
    auto newest = newest_key();
    if (!newest.ok() || newest.value()) return into_ring_key(std::move(newest));
    auto first = find_key(first_key_account);
    if (!first.ok()) return Outcome<RingKey>::failure(first.error());
    if (first.value()) return RingKey{*first.value(), note_key_id(*first.value()), false};

    auto key = new_note_key();
    if (!key.ok()) return Outcome<RingKey>::failure(key.error());
    const auto id = note_key_id(key.value());
    const auto added = add_password(ring_key_account(id), note_key_text(key.value()), Adding::keep_existing);
    if (!added.ok()) return Outcome<RingKey>::failure(added.error());
    const auto kept = find_key(ring_key_account(id));
    if (!kept.ok()) return Outcome<RingKey>::failure(kept.error());
    if (!kept.value()) return Outcome<RingKey>::failure("the Keychain did not keep the key: " + added.value());
    const auto pointed = add_password(newest_key_account, id, Adding::replace_existing);
    if (!pointed.ok()) return Outcome<RingKey>::failure(pointed.error());
    // Of two processes that made a key at once, the one named last seals for both; the other key
    // stays in the Keychain and opens what it sealed meanwhile.
    auto named = newest_key();
    if (!named.ok() || named.value()) return into_ring_key(std::move(named));
    return Outcome<RingKey>::failure("the Keychain did not keep the key: " + pointed.value());
  }

  Outcome<NoteKeyRing> key_ring(const std::vector<std::string>& wanted_ids) override {
    NoteKeyRing ring;
    auto newest = newest_key();
    if (!newest.ok()) return Outcome<NoteKeyRing>::failure(newest.error());
    if (newest.value()) ring.keys.push_back(std::move(*newest.value()));
    for (const auto& id : wanted_ids) {
      if (!is_note_key_id(id) || held(ring, id)) continue;
      const auto key = find_key(ring_key_account(id));
      if (!key.ok()) return Outcome<NoteKeyRing>::failure(key.error());
      if (key.value()) ring.keys.push_back({*key.value(), id, false});
    }
    const auto first = find_key(first_key_account);
    if (!first.ok()) return Outcome<NoteKeyRing>::failure(first.error());
    if (first.value() && !held(ring, note_key_id(*first.value()))) {
      ring.keys.push_back({*first.value(), note_key_id(*first.value()), false});
    }
    return ring;
  }

  Outcome<Nothing> restore_key(const NoteKey& key) override {
    const auto id = note_key_id(key);
    const auto there = find_key(ring_key_account(id));
    if (!there.ok()) return Outcome<Nothing>::failure(there.error());
    const auto first = find_key(first_key_account);
    if (!first.ok()) return Outcome<Nothing>::failure(first.error());
    if ((there.value() && *there.value() == key) || (first.value() && *first.value() == key)) return Nothing{};
    const auto added = add_password(ring_key_account(id), note_key_text(key), Adding::keep_existing);
    if (!added.ok()) return Outcome<Nothing>::failure(added.error());
    const auto kept = find_key(ring_key_account(id));
    if (!kept.ok()) return Outcome<Nothing>::failure(kept.error());
    if (!kept.value()) return Outcome<Nothing>::failure("the Keychain did not keep the key: " + added.value());
    // With no other key to seal, the key brought back seals rather than a new one.
    const auto newest = newest_key();
    if (!newest.ok()) return Outcome<Nothing>::failure(newest.error());
    if (!newest.value() && !first.value()) {
      const auto pointed = add_password(newest_key_account, id, Adding::replace_existing);
      if (!pointed.ok()) return Outcome<Nothing>::failure(pointed.error());
    }
    return Nothing{};
  }

  [[nodiscard]] std::string restore_advice() const override {
    return std::string("To open them, bring the key back: restore the items of \xE2\x80\x9C") + service_name +
           "\xE2\x80\x9D in your login Keychain from a backup (Keychain Access), then restart Rackward. Rackward "
           "keeps every key it made, so the notes saved since stay readable.";
  }

  Outcome<std::optional<NoteKey>> account_key(const std::string& user_id) override {
    if (!is_account_user_id(user_id)) {
      return Outcome<std::optional<NoteKey>>::failure("the user id " + user_id + " is not a user id");
    }
    return find_key(account_key_account(user_id));
  }

  Outcome<Nothing> keep_account_key(const std::string& user_id, const NoteKey& key) override {
    if (!is_account_user_id(user_id)) return Outcome<Nothing>::failure("the user id " + user_id + " is not a user id");
    const auto added = add_password(account_key_account(user_id), note_key_text(key), Adding::replace_existing);
    if (!added.ok()) return Outcome<Nothing>::failure(added.error());
    const auto kept = find_key(account_key_account(user_id));
    if (!kept.ok()) return Outcome<Nothing>::failure(kept.error());
    if (!kept.value() || !(*kept.value() == key)) {
      return Outcome<Nothing>::failure("the Keychain did not keep the key: " + added.value());
    }
    return Nothing{};
  }

  Outcome<Nothing> forget_account_key(const std::string& user_id) override {
    if (!is_account_user_id(user_id)) return Outcome<Nothing>::failure("the user id " + user_id + " is not a user id");
    const auto output = run_to_completion(
        "security", {"delete-generic-password", "-s", service_name, "-a", account_key_account(user_id)});
    if (!output.ok()) return Outcome<Nothing>::failure("cannot start security: " + output.error());
    if (output.value().succeeded || output.value().exit_status == item_not_found_status) return Nothing{};
    return Outcome<Nothing>::failure("the Keychain did not answer: " + failure_text(output.value()));
  }

 private:
  // The key that the newest-key item names; nothing when there is no such item or its key is gone.
  static Outcome<std::optional<RingKey>> newest_key() {
    using Result = Outcome<std::optional<RingKey>>;
    const auto id = find_password(newest_key_account);
    if (!id.ok()) return Result::failure(id.error());
    if (!id.value() || !is_note_key_id(*id.value())) return std::optional<RingKey>{};
    const auto key = find_key(ring_key_account(*id.value()));
    if (!key.ok()) return Result::failure(key.error());
    if (!key.value()) return std::optional<RingKey>{};
    return std::optional<RingKey>(RingKey{*key.value(), note_key_id(*key.value()), false});
  }

  static Outcome<RingKey> into_ring_key(Outcome<std::optional<RingKey>> found) {
    if (!found.ok()) return Outcome<RingKey>::failure(found.error());
    return std::move(*std::move(found).value());
  }

  static bool held(const NoteKeyRing& ring, const std::string& id) {
    return std::any_of(ring.keys.begin(), ring.keys.end(), [&](const RingKey& key) { return key.id == id; });
  }
};

}  // namespace

std::unique_ptr<NoteKeyStore> make_macos_note_key_store() {
  return std::make_unique<MacosNoteKeyStore>();
}

}  // namespace rackward
