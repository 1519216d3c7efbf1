// The machine id file over plain POSIX calls: O_NOFOLLOW reads of a small regular file, and
// creation by writing a private temporary file and linking it to the final name, which fails when
// another process got there first.
#include "actions/machine_id.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>

#include "common/file_descriptor.hpp"
#include "common/private_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t id_bytes = 16;
constexpr std::size_t id_length = id_bytes * 2;
// An id and its line feed; anything much larger is not a file of ours.
constexpr std::size_t largest_id_file = 128;

enum class StoredId { found, absent, damaged, unreadable };

struct ReadResult {
  StoredId state;
  std::string id;
};

std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

ReadResult read_stored_id(const fs::path& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) return {errno == ENOENT ? StoredId::absent : StoredId::unreadable, {}};
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {StoredId::unreadable, {}};
  // A file that someone made readable to others is made private again.
  if ((status.st_mode & 077) != 0) ::fchmod(file.get(), 0600);
  std::array<char, largest_id_file + 1> buffer{};
  std::size_t length = 0;
  while (length < buffer.size()) {
    const auto count = ::read(file.get(), buffer.data() + length, buffer.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return {StoredId::unreadable, {}};
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  const auto text = without_trailing_space(std::string_view(buffer.data(), length));
  if (!is_machine_id(text)) return {StoredId::damaged, {}};
  return {StoredId::found, std::string(text)};
}

std::optional<std::string> new_machine_id() {
  if (sodium_init() < 0) return std::nullopt;
  std::array<unsigned char, id_bytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, id_length + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data(), id_length);
}

bool write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A private temporary file beside the id file holding the id; its path, or nothing.
std::optional<std::string> write_temporary(const fs::path& data_folder, const std::string& id) {
  std::string temporary = (data_folder / "machine-id.XXXXXX").string();
  const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // created 0600
  if (!file.is_open()) return std::nullopt;
  if (!write_all(file.get(), id + "\n") || ::fsync(file.get()) != 0) {
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return temporary;
}

// Puts a new id in place of no file, or of a damaged one, and answers the id that the file holds
// afterwards: another process's when that one was first.
std::string store_new_id(const fs::path& data_folder, bool replace) {
  const auto id = new_machine_id();
  if (!id || !make_private_folder(data_folder).ok()) return {};
  const auto temporary = write_temporary(data_folder, *id);
  if (!temporary) return {};
  const auto path = machine_id_file_path(data_folder);
  bool linked = false;
  if (!replace) {
    linked = ::link(temporary->c_str(), path.c_str()) == 0;
    // A file system without hard links falls back to a rename: still atomic, only not first-come.
    replace = !linked && errno != EEXIST;
  }
  if (replace) {
    if (::rename(temporary->c_str(), path.c_str()) != 0) ::unlink(temporary->c_str());
  } else {
    ::unlink(temporary->c_str());
  }
  if (linked) return *id;
  const auto stored = read_stored_id(path);
  return stored.state == StoredId::found ? stored.id : std::string();
}

}  // namespace

fs::path machine_id_file_path(const fs::path& data_folder) {
  return data_folder / "machine-id";
}

bool is_machine_id(std::string_view text) {
  if (text.size() != id_length) return false;
  for (const char character : text) {
    if (!((character >= '0' && character <= '9') || (character >= 'a' && character <= 'f'))) return false;
  }
  return true;
}

std::string read_or_create_machine_id(const fs::path& data_folder) {
  if (data_folder.empty()) return {};
  const auto stored = read_stored_id(machine_id_file_path(data_folder));
  switch (stored.state) {
    case StoredId::found:
      return stored.id;
    case StoredId::absent:
      return store_new_id(data_folder, false);
    case StoredId::damaged:
      return store_new_id(data_folder, true);
    case StoredId::unreadable:
      return {};
  }
  return {};
}

std::string read_machine_id(const fs::path& data_folder) {
  if (data_folder.empty()) return {};
  auto stored = read_stored_id(machine_id_file_path(data_folder));
  return stored.state == StoredId::found ? std::move(stored.id) : std::string();
}

}  // namespace rackward
