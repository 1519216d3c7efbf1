// The Linux notes keys. The ring is every key in the Secret Service (purpose=notes) and every key
// file in the data folder, so that notes sealed while no Secret Service answered still open once
// one does. A new key is made under a file lock, so that two processes starting at once make one,
// and goes into the Secret Service under its own id, or into a key file of its own where none
// answers or it refuses to keep it: never in the place of a key that went missing.
#include "platform/linux/linux_note_key_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "common/file_descriptor.hpp"
#include "common/private_folder.hpp"
#include "platform/linux/desktop_services.hpp"
#include "platform/linux/note_key_file.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

constexpr const char* notes_key_label = "Rackward reinstall notes key";
constexpr const char* account_key_label = "Rackward cloud account notes key";

// An exclusive lock on a file in the data folder, held while a key is looked up and created.
class CreationLock {
 public:
  explicit CreationLock(const fs::path& path)
      : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (!file_.is_open()) return;
    while (::flock(file_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }

 private:
  FileDescriptor file_;  // closing it releases the lock
};

// Now as an ISO 8601 time in UTC with milliseconds, which sorts as the times it names.
std::string current_time_text() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char with_milliseconds[40];
  std::snprintf(with_milliseconds, sizeof with_milliseconds, "%s.%03dZ", text, static_cast<int>(milliseconds));
  return with_milliseconds;
}

// A key as it was found, before the ring is put in order.
struct FoundKey {
  RingKey ring_key;
  std::string made;
  bool from_file = false;
};

// The keys found so far and what the user should be told about them.
struct Findings {
  std::vector<FoundKey> keys;
  std::vector<std::string> notices;

  // The same key found twice (in the keyring and a file) counts once, exposed if either says so.
  void add(const NoteKey& key, const std::string& made, bool exposed, bool from_file) {
    const auto id = note_key_id(key);
    const auto same = std::find_if(keys.begin(), keys.end(), [&](const FoundKey& found) {
      return found.ring_key.id == id && found.ring_key.key == key;
    });
    if (same != keys.end()) {
      same->ring_key.exposed = same->ring_key.exposed || exposed;
      same->made = std::max(same->made, made);
      return;
    }
    keys.push_back({RingKey{key, id, exposed}, made, from_file});
  }

  // Newest first; a key that does not say when it was made counts as the oldest.
  [[nodiscard]] std::vector<FoundKey> newest_first() const {
    auto ordered = keys;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FoundKey& left, const FoundKey& right) { return left.made > right.made; });
    return ordered;
  }
};

class LinuxNoteKeyStore final : public NoteKeyStore {
 public:
  explicit LinuxNoteKeyStore(const LinuxNoteKeyStoreSettings& settings)
      : data_folder_(settings.data_folder), warnings_(settings.warnings) {}

  Outcome<RingKey> sealing_key() override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<RingKey>::failure(services.error());
    auto session = services.value()->open_secret_service();
    const auto lock = creation_lock();

    Findings findings;
    // Why the Secret Service cannot keep a new key; empty while it can.
    std::string service_trouble;
    if (session.ok()) {
      const auto found = find_service_keys(*session.value(), findings);
      if (!found.ok()) service_trouble = "the Secret Service did not answer: " + found.error();
    } else {
      service_trouble = "no Secret Service answered: " + session.error();
    }
    find_file_keys(findings);
    tell(findings.notices);
    for (const auto& found : findings.newest_first()) {
      if (found.ring_key.exposed) continue;
      if (found.from_file && !service_trouble.empty()) warn_once(service_trouble);
      return found.ring_key;
    }

    auto key = new_note_key();
    if (!key.ok()) return Outcome<RingKey>::failure(key.error());
    RingKey fresh{key.value(), note_key_id(key.value()), false};
    const auto made = current_time_text();
    if (service_trouble.empty()) {
      const auto stored = session.value()->store_secret({{"purpose", "notes"}, {"key_id", fresh.id}, {"made", made}},
                                                        notes_key_label, note_key_text(fresh.key));
      if (stored.ok()) return fresh;
      service_trouble = "the Secret Service did not keep the key: " + stored.error();
    }
    warn_once(service_trouble);
    const auto written = write_ring_key_file(fresh, made);
    if (!written.ok()) return Outcome<RingKey>::failure(written.error());
    return fresh;
  }

  Outcome<NoteKeyRing> key_ring(const std::vector<std::string>& /*wanted_ids: every key is listed*/) override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<NoteKeyRing>::failure(services.error());
    auto session = services.value()->open_secret_service();
    Findings findings;
    if (session.ok()) {
      const auto found = find_service_keys(*session.value(), findings);
      if (!found.ok()) return Outcome<NoteKeyRing>::failure("the Secret Service did not answer: " + found.error());
    }
    find_file_keys(findings);
    const auto ordered = findings.newest_first();
    const bool from_files =
        std::any_of(ordered.begin(), ordered.end(), [](const FoundKey& key) { return key.from_file; });
    if (from_files && !session.ok()) warn_once("no Secret Service answered: " + session.error());
    NoteKeyRing ring;
    for (const auto& found : ordered) ring.keys.push_back(found.ring_key);
    ring.notices = std::move(findings.notices);
    return ring;
  }

  Outcome<Nothing> restore_key(const NoteKey& key) override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<Nothing>::failure(services.error());
    auto session = services.value()->open_secret_service();
    const auto lock = creation_lock();
    Findings findings;
    const bool service_answers = session.ok() && find_service_keys(*session.value(), findings).ok();
    find_file_keys(findings);
    const RingKey restored{key, note_key_id(key), false};
    const auto here = std::find_if(findings.keys.begin(), findings.keys.end(),
                                   [&](const FoundKey& found) { return found.ring_key.key == key; });
    if (here != findings.keys.end()) return Nothing{};
    // No time of making: a key brought back counts as older than the keys made here.
    if (service_answers) {
      const auto stored = session.value()->store_secret({{"purpose", "notes"}, {"key_id", restored.id}},
                                                        notes_key_label, note_key_text(key));
      if (stored.ok()) return Nothing{};
    }
    return write_ring_key_file(restored, "");
  }

  [[nodiscard]] std::string restore_advice() const override {
    return "To open them, bring the key back: restore the entries named \xE2\x80\x9C" + std::string(notes_key_label) +
           "\xE2\x80\x9D in your keyring (Passwords and Keys) from a backup, or copy the key files notes.key and "
           "notes-\xE2\x80\xA6.key from a backup into " +
           (data_folder_.empty() ? std::string("Rackward's data folder") : data_folder_.string()) +
           ". Then restart Rackward. Rackward keeps every key it made, so the notes saved since stay readable.";
  }

  Outcome<std::optional<NoteKey>> account_key(const std::string& user_id) override {
    using Result = Outcome<std::optional<NoteKey>>;
    if (!is_account_user_id(user_id)) return Result::failure("the user id " + user_id + " is not a user id");
    const auto services = desktop_services();
    if (!services.ok()) return Result::failure(services.error());
    auto session = services.value()->open_secret_service();
    if (session.ok()) {
      const auto found = session.value()->find_secrets(account_attributes(user_id));
      if (!found.ok()) return Result::failure("the Secret Service did not answer: " + found.error());
      for (const auto& secret : found.value()) {
        if (auto key = note_key_from_text(secret.text)) return std::optional<NoteKey>(std::move(*key));
      }
    }
    if (data_folder_.empty()) return std::optional<NoteKey>{};
    const auto reading = read_key_file(account_key_file_path(data_folder_, user_id));
    if (reading.contents) return std::optional<NoteKey>(reading.contents->key);
    if (!reading.notice.empty()) return Result::failure(reading.notice);
    return std::optional<NoteKey>{};
  }

  Outcome<Nothing> keep_account_key(const std::string& user_id, const NoteKey& key) override {
    if (!is_account_user_id(user_id)) return Outcome<Nothing>::failure("the user id " + user_id + " is not a user id");
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<Nothing>::failure(services.error());
    auto session = services.value()->open_secret_service();
    std::string service_trouble;
    if (session.ok()) {
      const auto stored =
          session.value()->store_secret(account_attributes(user_id), account_key_label, note_key_text(key));
      if (stored.ok()) {
        // A copy kept in a file while the service was away would only go stale.
        if (!data_folder_.empty()) ::unlink(account_key_file_path(data_folder_, user_id).c_str());
        return Nothing{};
      }
      service_trouble = "the Secret Service did not keep the key: " + stored.error();
    } else {
      service_trouble = "no Secret Service answered: " + session.error();
    }
    if (data_folder_.empty()) return Outcome<Nothing>::failure("there is no home folder to keep the key file in");
    const auto folder = make_private_folder(data_folder_);
    if (!folder.ok()) return folder;
    warn_once(service_trouble);
    return replace_key_file(account_key_file_path(data_folder_, user_id), {key, current_time_text(), false});
  }

  Outcome<Nothing> forget_account_key(const std::string& user_id) override {
    if (!is_account_user_id(user_id)) return Outcome<Nothing>::failure("the user id " + user_id + " is not a user id");
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<Nothing>::failure(services.error());
    auto session = services.value()->open_secret_service();
    if (session.ok()) {
      const auto removed = session.value()->remove_secrets(account_attributes(user_id));
      if (!removed.ok()) return Outcome<Nothing>::failure("the Secret Service did not answer: " + removed.error());
    }
    if (data_folder_.empty()) return Nothing{};
    const auto path = account_key_file_path(data_folder_, user_id);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return Outcome<Nothing>::failure("cannot remove the key file " + path.string() + ": " + std::strerror(errno));
    }
    return Nothing{};
  }

 private:
  static SecretAttributes account_attributes(const std::string& user_id) {
    return {{"purpose", "account"}, {"user", user_id}};
  }

  // Without a data folder there is no lock; the Secret Service still keeps the keys.
  [[nodiscard]] std::optional<CreationLock> creation_lock() const {
    if (data_folder_.empty() || !make_private_folder(data_folder_).ok()) return std::nullopt;
    return std::optional<CreationLock>(std::in_place, data_folder_ / "notes.key.lock");
  }

  static Outcome<Nothing> find_service_keys(SecretServiceSession& session, Findings& findings) {
    const auto secrets = session.find_secrets({{"purpose", "notes"}});
    if (!secrets.ok()) return Outcome<Nothing>::failure(secrets.error());
    for (const auto& secret : secrets.value()) {
      const auto key = note_key_from_text(secret.text);
      if (!key) {
        findings.notices.push_back("Your keyring holds an entry named \xE2\x80\x9C" + std::string(notes_key_label) +
                                   "\xE2\x80\x9D that is not a key; Rackward leaves it as it is.");
        continue;
      }
      const auto made = secret.attributes.find("made");
      findings.add(*key, made == secret.attributes.end() ? std::string() : made->second, false, false);
    }
    return Nothing{};
  }

  void find_file_keys(Findings& findings) const {
    auto files = ring_note_key_files(data_folder_);
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      auto reading = read_key_file(file);
      if (!reading.notice.empty()) findings.notices.push_back(std::move(reading.notice));
      if (reading.contents)
        findings.add(reading.contents->key, reading.contents->made, reading.contents->exposed, true);
    }
  }

  [[nodiscard]] Outcome<Nothing> write_ring_key_file(const RingKey& key, const std::string& made) const {
    if (data_folder_.empty()) return Outcome<Nothing>::failure("there is no home folder to keep the key file in");
    const auto folder = make_private_folder(data_folder_);
    if (!folder.ok()) return folder;
    const auto written = write_new_key_file(ring_note_key_file_path(data_folder_, key.id), {key.key, made, false});
    if (!written.ok()) return Outcome<Nothing>::failure(written.error());
    return Nothing{};
  }

  // Each notice goes to the warnings once for the life of the store.
  void tell(const std::vector<std::string>& notices) {
    for (const auto& notice : notices) {
      if (told_.insert(notice).second) warnings_ << "rackward: " << notice << std::endl;
    }
  }

  void warn_once(const std::string& reason) {
    if (warned_) return;
    warned_ = true;
    warnings_ << "rackward: " << reason << "; the key that protects your reinstall notes is kept in a key file in "
              << data_folder_.string() << ", readable by you only." << std::endl;
  }

  fs::path data_folder_;
  std::ostream& warnings_;
  bool warned_ = false;
  std::set<std::string> told_;
};

}  // namespace

std::unique_ptr<NoteKeyStore> make_linux_note_key_store(const LinuxNoteKeyStoreSettings& settings) {
  return std::make_unique<LinuxNoteKeyStore>(settings);
}

}  // namespace rackward
