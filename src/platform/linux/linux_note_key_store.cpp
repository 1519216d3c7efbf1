// The Linux notes key: looked up in the Secret Service and created there under a file lock, so that
// two processes starting at once store one key; the key file when no Secret Service answers or it
// refuses to store. Opening also tries the key file, so that notes sealed while no Secret Service
// answered still open once one does.
#include "platform/linux/linux_note_key_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "common/file_descriptor.hpp"
#include "platform/linux/desktop_services.hpp"
#include "platform/linux/note_key_file.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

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

class LinuxNoteKeyStore final : public NoteKeyStore {
 public:
  explicit LinuxNoteKeyStore(const LinuxNoteKeyStoreSettings& settings)
      : data_folder_(settings.data_folder), warnings_(settings.warnings) {}

  Outcome<NoteKey> sealing_key() override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<NoteKey>::failure(services.error());
    auto session = services.value()->open_secret_service();
    if (!session.ok()) return key_file_instead("no Secret Service answered: " + session.error());

    // Without a data folder there is no lock; the Secret Service still keeps the key.
    std::optional<CreationLock> lock;
    if (create_private_folder(data_folder_).ok()) lock.emplace(data_folder_ / "notes.key.lock");
    auto found = session.value()->find_key();
    if (!found.ok()) return key_file_instead("the Secret Service did not answer: " + found.error());
    if (found.value()) return std::move(*found.value());
    auto key = new_note_key();
    if (!key.ok()) return key;
    const auto stored = session.value()->store_key(key.value());
    if (!stored.ok()) return key_file_instead("the Secret Service did not keep the key: " + stored.error());
    return key;
  }

  Outcome<std::vector<NoteKey>> opening_keys() override {
    const auto services = desktop_services();
    if (!services.ok()) return Outcome<std::vector<NoteKey>>::failure(services.error());
    std::vector<NoteKey> keys;
    auto session = services.value()->open_secret_service();
    if (session.ok()) {
      auto found = session.value()->find_key();
      if (!found.ok()) return Outcome<std::vector<NoteKey>>::failure(found.error());
      if (found.value()) keys.push_back(std::move(*found.value()));
    }
    auto from_file = read_note_key_file(data_folder_);
    if (!from_file.ok()) return Outcome<std::vector<NoteKey>>::failure(from_file.error());
    if (from_file.value()) {
      if (!session.ok()) warn_once("no Secret Service answered: " + session.error());
      if (keys.empty() || !(keys.front() == *from_file.value())) keys.push_back(std::move(*from_file.value()));
    }
    return keys;
  }

 private:
  Outcome<NoteKey> key_file_instead(const std::string& reason) {
    warn_once(reason);
    return read_or_create_note_key_file(data_folder_);
  }

  void warn_once(const std::string& reason) {
    if (warned_) return;
    warned_ = true;
    warnings_ << "rackward: " << reason << "; the key that protects your reinstall notes is kept in "
              << note_key_file_path(data_folder_).string() << ", readable by you only." << std::endl;
  }

  fs::path data_folder_;
  std::ostream& warnings_;
  bool warned_ = false;
};

}  // namespace

std::unique_ptr<NoteKeyStore> make_linux_note_key_store(const LinuxNoteKeyStoreSettings& settings) {
  return std::make_unique<LinuxNoteKeyStore>(settings);
}

}  // namespace rackward
