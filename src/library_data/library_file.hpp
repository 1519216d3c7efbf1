// The library file (`.rackward`): a library moved between computers without an account. Our own
// versioned JSON, documented in the README ("Library files"):
//
//   {"format": "rackward-library", "version": "1.0", "exportedAt": ISO time, "exportedBy":
//    "Rackward 0.1.3", "contents": "active-scan" or "history", "activeScanId": id, "scans": [the
//    window's scan records, vendor edits included], "notes": null or {"algorithm":
//    "argon2id13-xchacha20poly1305", "opslimit", "memlimit", "salt", "nonce", "ciphertext"}}
//
// The notes (each with its time, deleted notes as times alone) are sealed under a key that Argon2id
// derives from a passphrase, with XChaCha20-Poly1305; the format, its version, the header and a
// digest of the scans are authenticated with them. Nothing secret is in the file in the clear. A
// reader takes any minor version of its major one and refuses a newer major version.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "notes/account_key_wrapping.hpp"

namespace rackward {

inline constexpr std::string_view library_file_format = "rackward-library";
inline constexpr int library_file_major_version = 1;
inline constexpr int library_file_minor_version = 0;
inline constexpr std::string_view library_file_extension = ".rackward";
// A history of 50 scans of 5,000 plug-ins each is about 100 MiB.
inline constexpr std::size_t longest_library_file = std::size_t{256} << 20;
// Far above what any passphrase typed twice is; the derivation takes any length.
inline constexpr std::size_t longest_passphrase = 1024;

enum class LibraryContents { active_scan, history };

// The notes in readable form: each note key's value (a structured note or a plain text, as the
// window keeps it) and the time of every key's last change; a key with a time and no note is a
// deleted note.
struct LibraryNotes {
  std::map<std::string, nlohmann::ordered_json> notes;
  std::map<std::string, std::string> times;
};

// The notes as the file carries them.
struct SealedLibraryNotes {
  DerivationLimits limits;
  std::array<unsigned char, 16> salt{};
  std::array<unsigned char, 24> nonce{};
  std::string ciphertext;  // bytes: the notes' JSON and the tag
};

struct LibraryFile {
  int major_version = library_file_major_version;
  int minor_version = library_file_minor_version;
  std::string exported_at;
  std::string exported_by;
  LibraryContents contents = LibraryContents::active_scan;
  std::string active_scan_id;
  nlohmann::ordered_json scans = nlohmann::ordered_json::array();  // the records, each an object with a text id
  std::optional<SealedLibraryNotes> notes;
};

// The file's text: compact JSON with one record per line of the scans, ending in a line feed.
std::string library_file_text(const LibraryFile& file);

// Reads and checks a file's text; name is how the failure names the file. A failure is a sentence
// that says what is wrong (not JSON, another format, a newer major version, a member missing or
// of the wrong shape, bounds passed).
Outcome<LibraryFile> read_library_file_text(std::string_view text, std::string_view name);

// Seals the notes into the file (which must hold everything else already, since the header is
// authenticated with them) under the passphrase, with a fresh salt and nonce.
Outcome<Nothing> seal_library_notes(LibraryFile& file, const LibraryNotes& notes, std::string_view passphrase,
                                    DerivationLimits limits);

// Opens the file's notes with the passphrase; the failure says that the passphrase is wrong or the
// file was changed (which cannot be told apart), or what is wrong with what it opened.
Outcome<LibraryNotes> open_library_notes(const LibraryFile& file, std::string_view passphrase);

}  // namespace rackward
