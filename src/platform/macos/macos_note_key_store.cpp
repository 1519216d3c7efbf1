// The Keychain form. `security` is started with an argument vector, never through a shell; the key
// is added through its interactive mode on standard input, so that it never appears among the
// arguments of a process, which every user of the computer can read. Adding never replaces an item:
// of two processes that create a key at once, the Keychain refuses the second one's, and both read
// the first one's back.
#include "platform/macos/macos_note_key_store.hpp"

#include <string>
#include <vector>

#include "platform/macos/child_process.hpp"

namespace rackward {
namespace {

constexpr const char* service_name = "app.rackward.rackward";
constexpr const char* account_name = "reinstall-notes-key";
// What `security` exits with when the Keychain holds no such item.
constexpr int item_not_found_status = 44;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string failure_text(const ProcessOutput& output) {
  const auto said = trimmed(output.standard_error);
  return said.empty() ? "security exited with status " + std::to_string(output.exit_status) : said;
}

class MacosNoteKeyStore final : public NoteKeyStore {
 public:
  Outcome<NoteKey> sealing_key() override {
    auto found = find_key();
    if (!found.ok()) return Outcome<NoteKey>::failure(found.error());
    if (found.value()) return std::move(*found.value());

    auto key = new_note_key();
    if (!key.ok()) return key;
    const std::string command = std::string("add-generic-password -s ") + service_name + " -a " + account_name +
                                " -w " + note_key_text(key.value()) + "\n";
    const auto added = run_to_completion("security", {"-i"}, command);
    if (!added.ok()) return Outcome<NoteKey>::failure("cannot start security: " + added.error());

    auto stored = find_key();
    if (!stored.ok()) return Outcome<NoteKey>::failure(stored.error());
    if (!stored.value())
      return Outcome<NoteKey>::failure("the Keychain did not keep the key: " + failure_text(added.value()));
    return std::move(*stored.value());
  }

  Outcome<std::vector<NoteKey>> opening_keys() override {
    auto found = find_key();
    if (!found.ok()) return Outcome<std::vector<NoteKey>>::failure(found.error());
    std::vector<NoteKey> keys;
    if (found.value()) keys.push_back(std::move(*found.value()));
    return keys;
  }

 private:
  static Outcome<std::optional<NoteKey>> find_key() {
    using Result = Outcome<std::optional<NoteKey>>;
    auto output =
        run_to_completion("security", {"find-generic-password", "-s", service_name, "-a", account_name, "-w"});
    if (!output.ok()) return Result::failure("cannot start security: " + output.error());
    if (output.value().exit_status == item_not_found_status) return std::optional<NoteKey>{};
    if (!output.value().succeeded)
      return Result::failure("the Keychain did not answer: " + failure_text(output.value()));
    auto key = note_key_from_text(trimmed(output.value().standard_output));
    if (!key) return Result::failure("the Keychain holds a notes key that is not a key");
    return std::optional<NoteKey>(std::move(*key));
  }
};

}  // namespace

std::unique_ptr<NoteKeyStore> make_macos_note_key_store() {
  return std::make_unique<MacosNoteKeyStore>();
}

}  // namespace rackward
