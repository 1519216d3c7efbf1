// The key file over plain POSIX calls: O_NOFOLLOW reads of a small regular file, and creation by
// writing a private temporary file and linking it to the final name, which fails if one is there.
#include "platform/linux/note_key_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/file_descriptor.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

// A key's text is 44 characters; anything much larger is not a key file of ours.
constexpr std::size_t largest_key_file = 256;

std::string system_error(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return text;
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

}  // namespace

fs::path note_key_file_path(const fs::path& data_folder) {
  return data_folder / "notes.key";
}

Outcome<Nothing> create_private_folder(const fs::path& folder) {
  if (folder.empty()) return Outcome<Nothing>::failure("there is no home folder to keep the key file in");
  std::error_code error;
  fs::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Outcome<Nothing>::failure(system_error("cannot create the folder", folder, errno));
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return Outcome<Nothing>::failure("cannot create the folder " + folder.string() + ": it is not a folder");
  }
  return Nothing{};
}

Outcome<std::optional<NoteKey>> read_note_key_file(const fs::path& data_folder) {
  using Result = Outcome<std::optional<NoteKey>>;
  if (data_folder.empty()) return std::optional<NoteKey>{};  // no home folder, so never a key file
  const auto path = note_key_file_path(data_folder);
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::optional<NoteKey>{};
    return Result::failure(system_error("cannot read the key file", path, errno));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > largest_key_file) {
    return Result::failure("the key file " + path.string() + " is not a key file");
  }
  // A file that someone made readable to others is made private again.
  if ((status.st_mode & 077) != 0) ::fchmod(file.get(), 0600);
  std::array<char, largest_key_file + 1> buffer{};
  std::size_t length = 0;
  while (length < buffer.size()) {
    const auto count = ::read(file.get(), buffer.data() + length, buffer.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Result::failure(system_error("cannot read the key file", path, errno));
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  auto key = note_key_from_text(without_trailing_space(std::string_view(buffer.data(), length)));
  std::fill(buffer.begin(), buffer.end(), '\0');
  if (!key) return Result::failure("the key file " + path.string() + " does not hold a key");
  return std::optional<NoteKey>(std::move(*key));
}

Outcome<NoteKey> read_or_create_note_key_file(const fs::path& data_folder) {
  auto existing = read_note_key_file(data_folder);
  if (!existing.ok()) return Outcome<NoteKey>::failure(existing.error());
  if (existing.value()) return *existing.value();

  const auto folder_ready = create_private_folder(data_folder);
  if (!folder_ready.ok()) return Outcome<NoteKey>::failure(folder_ready.error());
  auto key = new_note_key();
  if (!key.ok()) return key;

  const auto path = note_key_file_path(data_folder);
  std::string temporary = (data_folder / "notes.key.XXXXXX").string();
  const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // created 0600
  if (!file.is_open()) return Outcome<NoteKey>::failure(system_error("cannot write the key file", path, errno));
  const auto text = note_key_text(key.value()) + "\n";
  const bool written = write_all(file.get(), text) && ::fsync(file.get()) == 0;
  const int write_error = errno;
  const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
  const int link_error = errno;
  ::unlink(temporary.c_str());
  if (!written) return Outcome<NoteKey>::failure(system_error("cannot write the key file", path, write_error));
  if (linked) return key;
  if (link_error != EEXIST)
    return Outcome<NoteKey>::failure(system_error("cannot write the key file", path, link_error));

  // Another process created the file first: its key is the one.
  auto winner = read_note_key_file(data_folder);
  if (!winner.ok()) return Outcome<NoteKey>::failure(winner.error());
  if (!winner.value()) return Outcome<NoteKey>::failure("the key file " + path.string() + " vanished");
  return *winner.value();
}

}  // namespace rackward
