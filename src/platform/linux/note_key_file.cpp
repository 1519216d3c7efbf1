// Key files over plain POSIX calls: O_NOFOLLOW reads of a small regular file checked through its
// descriptor, and writes into a private temporary file that is then linked (a new file, which
// fails if one is there) or renamed (a replacement) to its name.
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

// A key's text is 44 characters and the lines after it a few dozen; anything much larger is not a
// key file of ours.
constexpr std::size_t largest_key_file = 512;
// The made line's prefix, space included: file_text writes it before the time, and parsed_key_file
// takes the rest of any line that starts with it. A bare "made" line, after trimming, does not
// start with it and is passed over.
constexpr std::string_view made_line = "made ";
// Must match a whole line once trailing spaces and carriage returns are cut, so "exposed later" is
// passed over.
constexpr std::string_view exposed_line = "exposed";

// Gives failure texts of the form "what path: reason", where the reason is the C library's words
// for error.
std::string system_error(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// Only carriage returns and spaces are cut, so a file saved with CRLF line ends still parses. Tabs
// and leading spaces stay.
std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

// Loops because write may take only part of the text. An interrupted call is retried, while an
// error or a write of zero bytes ends the loop with false.
bool write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Lays out the lines that parsed_key_file reads back: the key, then a made line only when made is
// set, then "exposed" only when marked. For example, made "T" and exposed give three lines, each
// ending in a newline.
std::string file_text(const KeyFileContents& contents) {
  std::string text = note_key_text(contents.key) + "\n";
  if (!contents.made.empty()) text += std::string(made_line) + contents.made + "\n";
  if (contents.exposed) text += std::string(exposed_line) + "\n";
  return text;
}

// The key and what the lines after it say; nothing when the first line is no key. Lines that this
// version does not know are passed over, so that a later version may add some.
std::optional<KeyFileContents> parsed_key_file(std::string_view text) {
  // Stays empty until the first line gives a key, so empty text yields nothing.
  std::optional<KeyFileContents> contents;
  bool first = true;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = without_trailing_space(text.substr(0, end));
    // The last line may lack its newline: find gives npos, the line is the rest of the text, and
    // all of it is consumed.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (first) {
      // Only the first line can be the key. If it is no key, the whole file is refused, whatever
      // follows.
      auto key = note_key_from_text(line);
      if (!key) return std::nullopt;
      contents.emplace();
      contents->key = *key;
      first = false;
    } else if (line.starts_with(made_line)) {
      // A later made line overrides an earlier one.
      contents->made = std::string(line.substr(made_line.size()));
    } else if (line == exposed_line) {
      contents->exposed = true;
    }
  }
  return contents;
}

// A private temporary file beside path holding text, synced; its name, or a failure.
Outcome<std::string> written_temporary_file(const fs::path& path, const std::string& text) {
  // Kept beside path so that the later link or rename stays on one filesystem. mkostemp replaces
  // the six X's to make a name that did not exist.
  std::string temporary = path.string() + ".XXXXXX";
  const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // created 0600
  if (!file.is_open()) return Outcome<std::string>::failure(system_error("cannot write the key file", path, errno));
  // A partly written or unsynced file is removed so no stray temporary remains. errno is saved
  // first because unlink may change it.
  if (!write_all(file.get(), text) || ::fsync(file.get()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Outcome<std::string>::failure(system_error("cannot write the key file", path, error));
  }
  // The caller links or renames this name into place and then removes it.
  return temporary;
}

}  // namespace

fs::path first_note_key_file_path(const fs::path& data_folder) {
  return data_folder / "notes.key";
}

// ring_note_key_files lists a file of this name only when id passes is_note_key_id and has
// note_key_id_length characters.
fs::path ring_note_key_file_path(const fs::path& data_folder, std::string_view id) {
  return data_folder / ("notes-" + std::string(id) + ".key");
}

fs::path account_key_file_path(const fs::path& data_folder, std::string_view user_id) {
  return data_folder / ("account-" + std::string(user_id) + ".key");
}

std::vector<fs::path> ring_note_key_files(const fs::path& data_folder) {
  std::vector<fs::path> files;
  // An empty folder path gives no files rather than a listing of the current folder.
  if (data_folder.empty()) return files;
  std::error_code error;
  // The error_code form turns a missing or unreadable folder into an empty list instead of an
  // exception. The loop stops at the first error and keeps what it found.
  fs::directory_iterator entries(data_folder, error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    const auto name = entries->path().filename().string();
    // "notes-" is 6 characters and ".key" is 4, so the id must fill exactly the middle.
    const bool ring_file = name.size() == 6 + note_key_id_length + 4 && name.starts_with("notes-") &&
                           name.ends_with(".key") && is_note_key_id(std::string_view(name).substr(6, 12));
    // notes.key from the first versions is listed along with the ring files.
    if (name == "notes.key" || ring_file) files.push_back(entries->path());
  }
  return files;
}

KeyFileReading read_key_file(const fs::path& path) {
  const auto shown = path.string();
  // O_NOFOLLOW makes a link at the final name fail with ELOOP instead of being followed.
  // O_NONBLOCK keeps a FIFO under that name from holding the open until fstat refuses it.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) {
    // A missing file is no error: the reading has no contents and no notice.
    if (errno == ENOENT) return {};
    if (errno == ELOOP) return {std::nullopt, "The key file " + shown + " is a link; Rackward leaves it as it is."};
    return {std::nullopt, "Rackward cannot read the key file " + shown + ": " + std::strerror(errno) + "."};
  }
  // Checked through the descriptor, so the file judged is the one that is read, not whatever the
  // name points to later.
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > largest_key_file) {
    return {std::nullopt, "The key file " + shown + " is not a key file; Rackward leaves it as it is."};
  }
  if (status.st_uid != ::geteuid()) {
    return {std::nullopt, "The key file " + shown +
                              " belongs to another user of this computer, so Rackward does not use it. If it holds "
                              "your key, make it yours again (chown) and restart Rackward."};
  }
  // One byte beyond the size limit. The loop reads until end of file or a full buffer, retrying
  // interrupted reads.
  std::array<char, largest_key_file + 1> buffer{};
  std::size_t length = 0;
  while (length < buffer.size()) {
    const auto count = ::read(file.get(), buffer.data() + length, buffer.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      return {std::nullopt, "Rackward cannot read the key file " + shown + ": " + std::strerror(errno) + "."};
    }
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  auto contents = parsed_key_file(std::string_view(buffer.data(), length));
  // The key's text is wiped from the stack buffer once parsed, whether or not it held a key.
  std::fill(buffer.begin(), buffer.end(), '\0');
  if (!contents) return {std::nullopt, "The key file " + shown + " does not hold a key; Rackward leaves it as it is."};

  KeyFileReading reading{std::move(contents), {}};
  // Any group or other permission bit counts, for example 0640 or 0604.
  if ((status.st_mode & 077) != 0) {
    // Closed at once; marked, so that the key never seals again even after the file is private.
    ::fchmod(file.get(), 0600);
    reading.contents->exposed = true;
    // Rewritten so that the exposed mark is stored. The new file is created 0600 as well.
    replace_key_file(path, *reading.contents);
    reading.notice = "The key file " + shown +
                     " could be read by other users of this computer, so its key may be known to them. Rackward "
                     "now seals your notes with a new key that only you can read, and keeps the old key only to "
                     "open what it sealed.";
  }
  return reading;
}

Outcome<NewKeyFile> write_new_key_file(const fs::path& path, const KeyFileContents& contents) {
  const auto temporary = written_temporary_file(path, file_text(contents));
  if (!temporary.ok()) return Outcome<NewKeyFile>::failure(temporary.error());
  const bool linked = ::link(temporary.value().c_str(), path.c_str()) == 0;
  // Kept before unlink can change errno.
  const int link_error = errno;
  ::unlink(temporary.value().c_str());
  if (linked) return NewKeyFile::written;
  // link never overwrites, so EEXIST means another writer's file is there, which is reported as
  // already_there rather than as a failure.
  if (link_error == EEXIST) return NewKeyFile::already_there;
  return Outcome<NewKeyFile>::failure(system_error("cannot write the key file", path, link_error));
}

Outcome<Nothing> replace_key_file(const fs::path& path, const KeyFileContents& contents) {
  const auto temporary = written_temporary_file(path, file_text(contents));
  if (!temporary.ok()) return Outcome<Nothing>::failure(temporary.error());
  // rename replaces path in one step, so a reader sees either the old file or the new one, never a
  // partial file.
  if (::rename(temporary.value().c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.value().c_str());
    return Outcome<Nothing>::failure(system_error("cannot write the key file", path, error));
  }
  return Nothing{};
}

}  // namespace rackward
