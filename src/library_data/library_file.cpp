// Writing and reading library files, and sealing their notes with libsodium.
#include "library_data/library_file.hpp"

#include <sodium.h>

#include <charconv>
#include <set>

#include "common/json_depth.hpp"
#include "common/json_fault.hpp"
#include "local_data/local_data_limits.hpp"
#include "notes/wiped_text.hpp"

namespace rackward {
namespace {

// The name is written into the notes object and into the authenticated header. A reader refuses
// notes that name any other algorithm, so changing this text makes files sealed under the old name
// unreadable.
constexpr const char* algorithm = "argon2id13-xchacha20poly1305";
// Every base64 member is written and read with the standard alphabet and padding, so bytes_of
// refuses URL-safe or unpadded text.
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;
constexpr std::size_t key_size = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// The Poly1305 tag adds 16 bytes to every ciphertext. This is why a ciphertext read from a file
// must hold at least this many bytes.
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The notes of 100,000 keys at their longest would not fit; what a person writes does, many times.
constexpr std::size_t longest_sealed_notes = std::size_t{64} << 20;
// This bounds one note's compact JSON when the notes are opened: a note of exactly 1 MiB is
// accepted and one byte more is refused.
constexpr std::size_t longest_note_value = std::size_t{1} << 20;
// This bounds each header text read back (exportedAt, exportedBy, contents, activeScanId), counted
// in bytes of the decoded string.
constexpr std::size_t longest_header_text = 1024;

// Any value other than history is written as active-scan. The reader accepts exactly these two
// words and nothing else.
const char* contents_name(LibraryContents contents) {
  return contents == LibraryContents::history ? "history" : "active-scan";
}

// Both the written version member and the authenticated header use this text; for example, major 1
// and minor 0 give "1.0".
std::string version_text(const LibraryFile& file) {
  return std::to_string(file.major_version) + "." + std::to_string(file.minor_version);
}

std::string base64_of(const unsigned char* bytes, std::size_t size) {
  // ENCODED_LEN counts a terminating zero, so 16 bytes take 25 characters here and 24 after the
  // resize below.
  std::string text(sodium_base64_ENCODED_LEN(size, base64_variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, base64_variant);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

// The bytes of a base64 text, or nothing when it is not the standard alphabet with padding.
std::optional<std::string> bytes_of(std::string_view text, std::size_t most) {
  // Text longer than most bytes can encode is refused before decoding; for example, most 16 allows
  // at most 24 characters. This keeps the buffer below within the member's bound.
  if (text.size() > sodium_base64_ENCODED_LEN(most, base64_variant)) return std::nullopt;
  // Every 4 characters decode to at most 3 bytes, with 3 bytes to spare.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are given to ignore, so whitespace or line breaks fail. The end check refuses
  // anything left after the padding, since decoding stops there without failing.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, &end, base64_variant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  // length is the real decoded size: 24 characters with no padding give 18 bytes, and 24 ending in
  // "==" give 16.
  bytes.resize(length);
  return bytes;
}

// What the notes' sealing authenticates: the format and its version, the header's members and a
// digest of the scans, so that no part of the file can be changed or swapped without the notes
// refusing to open.
std::string associated_data(const LibraryFile& file) {
  // file.notes must already be set, because the salt and limits authenticated here are read from
  // it. This is why sealing stores them in the file before calling this.
  const auto& sealed = *file.notes;
  // These are the written header's members plus the sealing parameters other than the nonce and
  // ciphertext. The resulting text must come out byte for byte the same on sealing and opening.
  const nlohmann::ordered_json header = {{"format", library_file_format},
                                         {"version", version_text(file)},
                                         {"exportedAt", file.exported_at},
                                         {"exportedBy", file.exported_by},
                                         {"contents", contents_name(file.contents)},
                                         {"activeScanId", file.active_scan_id},
                                         {"algorithm", algorithm},
                                         {"opslimit", sealed.limits.opslimit},
                                         {"memlimit", sealed.limits.memlimit},
                                         {"salt", base64_of(sealed.salt.data(), sealed.salt.size())}};
  // ordered_json keeps member order, so the scans read back from a file dump to the text that was
  // digested when sealing, as long as each value round-trips. The replace handler turns invalid
  // UTF-8 into replacement characters instead of throwing.
  const auto scans = file.scans.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // crypto_generichash_BYTES is 32, so the digest becomes a 44-character base64 line.
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(scans.data()), scans.size(),
                     nullptr, 0);
  // The result is three lines: the format name and version, the header JSON, and the digest. Any
  // edit to the header or to any scan changes one of these lines, and the tag no longer checks.
  return std::string(library_file_format) + " " + version_text(file) + "\n" +
         header.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n" +
         base64_of(digest.data(), digest.size());
}

// The passphrase's key; nothing when the memory it asks for cannot be had.
bool derive_key(std::array<unsigned char, key_size>& key, std::string_view passphrase,
                const SealedLibraryNotes& sealed) {
  // opslimit and memlimit come from the sealed notes, so opening derives with exactly the cost
  // chosen at sealing.
  return crypto_pwhash(key.data(), key.size(), passphrase.data(), passphrase.size(), sealed.salt.data(),
                       sealed.limits.opslimit, sealed.limits.memlimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// "MAJOR.MINOR", each one to four digits.
bool read_version(std::string_view text, int& major, int& minor) {
  // The shape is checked before any parse: a dot with one to four characters on each side. For
  // example, "1.0" passes, while ".5", "1." and "12345.0" fail.
  const auto dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 4 || text.size() - dot - 1 == 0 || text.size() - dot - 1 > 4) {
    return false;
  }
  // from_chars must consume every character, and it accepts a leading minus for int. The explicit
  // sign test therefore refuses "-1.0", and "1a.0" fails the end check.
  const auto whole = [](std::string_view digits, int& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && digits.front() != '+' &&
           digits.front() != '-';
  };
  return whole(text.substr(0, dot), major) && whole(text.substr(dot + 1), minor);
}

// Returns a pointer to the member, or nullptr, so callers test presence and type in one condition
// without operator[] adding members.
const nlohmann::ordered_json* find_member(const nlohmann::ordered_json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Only JSON integers that are not negative are taken; for example, 65536 gives 65536, while -1 and
// 2.0 give nothing.
std::optional<unsigned long long> whole_number(const nlohmann::ordered_json* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<unsigned long long>();
  const auto number = value->get<long long>();
  if (number < 0) return std::nullopt;
  return static_cast<unsigned long long>(number);
}

}  // namespace

std::string library_file_text(const LibraryFile& file) {
  using Json = nlohmann::ordered_json;
  constexpr auto replace = Json::error_handler_t::replace;
  // "format" is written first, which is what the reader's test for a damaged library file looks
  // for in the first 64 characters.
  const Json header = {{"format", library_file_format},
                       {"version", version_text(file)},
                       {"exportedAt", file.exported_at},
                       {"exportedBy", file.exported_by},
                       {"contents", contents_name(file.contents)},
                       {"activeScanId", file.active_scan_id}};
  auto text = header.dump(-1, ' ', false, replace);
  // Dropping the header's closing brace lets the scans and notes be appended as further members of
  // the same object, one scan per line.
  text.pop_back();  // the closing brace
  text += ",\"scans\":[";
  bool first = true;
  // Two scans give "scans":[\n{…},\n{…}\n], and no scans give "scans":[].
  for (const auto& scan : file.scans) {
    text += first ? "\n" : ",\n";
    first = false;
    text += scan.dump(-1, ' ', false, replace);
  }
  text += first ? "]" : "\n]";
  text += ",\"notes\":";
  // The notes object carries everything needed to derive the key and open the ciphertext except
  // the passphrase. Without sealed notes the member is null, which the reader takes as a file
  // without notes.
  if (file.notes) {
    const auto& sealed = *file.notes;
    const Json notes = {{"algorithm", algorithm},
                        {"opslimit", sealed.limits.opslimit},
                        {"memlimit", sealed.limits.memlimit},
                        {"salt", base64_of(sealed.salt.data(), sealed.salt.size())},
                        {"nonce", base64_of(sealed.nonce.data(), sealed.nonce.size())},
                        {"ciphertext", base64_of(reinterpret_cast<const unsigned char*>(sealed.ciphertext.data()),
                                                 sealed.ciphertext.size())}};
    text += notes.dump(-1, ' ', false, replace);
  } else {
    text += "null";
  }
  // This closes the object the header opened and adds the final line feed.
  text += "}\n";
  return text;
}

Outcome<LibraryFile> read_library_file_text(std::string_view text, std::string_view name) {
  using Result = Outcome<LibraryFile>;
  const auto file_name = std::string(name);
  const auto damaged = [&file_name](const std::string& what) {
    return Result::failure("The library file " + file_name + " is damaged: " + what + ".");
  };
  // This is checked before parsing, so a text above 256 MiB is never parsed; the message gives the
  // bound in megabytes.
  if (text.size() > longest_library_file) {
    return Result::failure("The file " + file_name + " is larger than a library file can be (" +
                           std::to_string(longest_library_file >> 20) + " MB).");
  }
  nlohmann::ordered_json document;
  try {
    // Nesting deeper than allowed is refused before the parser recurses into it.
    if (json_nests_deeper_than(text)) return damaged(json_depth_fault());
    document = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& fault) {
    // A library file starts with its format member, so finding the quoted format name in the first
    // 64 characters means a library file that is cut short or damaged, such as a truncated export,
    // rather than some other file.
    const auto start = text.substr(0, 64);
    if (start.find(std::string("\"") + std::string(library_file_format) + "\"") != std::string_view::npos) {
      return Result::failure("The library file " + file_name + " is damaged or incomplete: it is not complete JSON (" +
                             json_fault_description(fault) + ").");
    }
    return Result::failure("The file " + file_name + " is not a Rackward library file.");
  }
  if (!document.is_object()) return Result::failure("The file " + file_name + " is not a Rackward library file.");
  const auto* format = find_member(document, "format");
  // A JSON object without this format member counts as a foreign file, not a damaged one.
  if (format == nullptr || *format != library_file_format) {
    return Result::failure("The file " + file_name + " is not a Rackward library file.");
  }

  LibraryFile file;
  const auto* version = find_member(document, "version");
  if (version == nullptr || !version->is_string() ||
      !read_version(version->get_ref<const std::string&>(), file.major_version, file.minor_version)) {
    return damaged("its version is not of the form MAJOR.MINOR");
  }
  // Any minor version of the current major one reads, so "1.7" is accepted while "2.0" is refused
  // with a request to use a newer Rackward.
  if (file.major_version > library_file_major_version) {
    return Result::failure("The library file " + file_name + " was written by a newer version of Rackward (format " +
                           version->get<std::string>() + "; this version reads " +
                           std::to_string(library_file_major_version) + ".x). Open it with a newer Rackward.");
  }
  // A lower major version, such as "0.9", was never written, so it counts as damage.
  if (file.major_version < library_file_major_version) {
    return damaged("its version " + version->get<std::string>() + " is not one that any Rackward wrote");
  }

  // Each header text must be present, be a string and be at most 1024 bytes. exportedAt is not
  // parsed as a time here.
  const auto text_member = [&document](const char* member, std::string& value) {
    const auto* found = find_member(document, member);
    if (found == nullptr || !found->is_string() || found->get_ref<const std::string&>().size() > longest_header_text) {
      return false;
    }
    value = found->get<std::string>();
    return true;
  };
  std::string contents;
  if (!text_member("exportedAt", file.exported_at) || !text_member("exportedBy", file.exported_by) ||
      !text_member("contents", contents) || !text_member("activeScanId", file.active_scan_id)) {
    return damaged("its header lacks exportedAt, exportedBy, contents or activeScanId as texts");
  }
  if (contents == "history") {
    file.contents = LibraryContents::history;
  } else if (contents == "active-scan") {
    file.contents = LibraryContents::active_scan;
  } else {
    return damaged("its contents are neither \"active-scan\" nor \"history\"");
  }

  // contains is tested first because non-const operator[] would add a null "scans" member.
  auto* scans = document.contains("scans") ? &document["scans"] : nullptr;
  if (scans == nullptr || !scans->is_array()) return damaged("it holds no list of scans");
  // The history bound also limits how many scans an import has to merge.
  if (scans->size() > most_stored_scans) {
    return damaged("it holds " + std::to_string(scans->size()) + " scans, more than the " +
                   std::to_string(most_stored_scans) + " a history may hold");
  }
  // An active-scan file must hold exactly one scan, while a history may hold none.
  if (file.contents == LibraryContents::active_scan && scans->size() != 1) {
    return damaged("it says it holds one scan, but holds " + std::to_string(scans->size()));
  }
  // Ids must be non-empty texts within longest_scan_id and unique within the file, so a repeated
  // id is damage, not a later version of the scan.
  std::set<std::string, std::less<>> ids;
  for (const auto& scan : *scans) {
    const auto* id = scan.is_object() ? find_member(scan, "id") : nullptr;
    if (id == nullptr || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > longest_scan_id) {
      return damaged("a scan has no id");
    }
    if (!ids.insert(id->get<std::string>()).second)
      return damaged("the scan " + id->get<std::string>() + " is in it twice");
  }
  file.scans = std::move(*scans);

  const auto* notes = find_member(document, "notes");
  // An absent notes member reads the same as null: a file without notes.
  if (notes == nullptr || notes->is_null()) return file;
  if (!notes->is_object()) return damaged("its notes are neither null nor an object");
  const auto* named = find_member(*notes, "algorithm");
  if (named == nullptr || *named != algorithm)
    return damaged(std::string("its notes are not sealed with ") + algorithm);
  const auto opslimit = whole_number(find_member(*notes, "opslimit"));
  const auto memlimit = whole_number(find_member(*notes, "memlimit"));
  // The limits are held between libsodium's minimum and sensitive levels, so a file cannot make
  // opening ask for more time or memory than the sensitive level.
  if (!opslimit || *opslimit < crypto_pwhash_OPSLIMIT_MIN || *opslimit > crypto_pwhash_OPSLIMIT_SENSITIVE ||
      !memlimit || *memlimit < crypto_pwhash_MEMLIMIT_MIN || *memlimit > crypto_pwhash_MEMLIMIT_SENSITIVE) {
    return damaged("the limits of its notes' sealing are outside those Rackward accepts");
  }
  const auto base64_member = [&notes](const char* member, std::size_t most) -> std::optional<std::string> {
    const auto* found = find_member(*notes, member);
    if (found == nullptr || !found->is_string()) return std::nullopt;
    return bytes_of(found->get_ref<const std::string&>(), most);
  };
  // Lengths are checked again after decoding, because 24 characters may decode to fewer than 16
  // bytes. A 16-byte salt needs exactly 22 characters and "==", and a 24-byte nonce needs 32
  // characters.
  const auto salt = base64_member("salt", 16);
  const auto nonce = base64_member("nonce", 24);
  auto ciphertext = base64_member("ciphertext", longest_sealed_notes);
  // Requiring at least the tag's bytes lets opening size the plaintext as the ciphertext length
  // minus the tag.
  if (!salt || salt->size() != 16 || !nonce || nonce->size() != 24 || !ciphertext || ciphertext->size() < tag_size) {
    return damaged("the salt, nonce or ciphertext of its notes is not base64 of the right length");
  }
  SealedLibraryNotes sealed;
  sealed.limits = {*opslimit, static_cast<std::size_t>(*memlimit)};
  std::copy(salt->begin(), salt->end(), sealed.salt.begin());
  std::copy(nonce->begin(), nonce->end(), sealed.nonce.begin());
  sealed.ciphertext = std::move(*ciphertext);
  file.notes = std::move(sealed);
  return file;
}

Outcome<Nothing> seal_library_notes(LibraryFile& file, const LibraryNotes& notes, std::string_view passphrase,
                                    DerivationLimits limits) {
  // sodium_init may be called more than once. A negative result means libsodium cannot be used,
  // and the file is left untouched.
  if (sodium_init() < 0) return Outcome<Nothing>::failure("The sealing library did not start.");
  // Notes and their times go in two separate objects, so a deleted note travels as a time with no
  // note.
  nlohmann::ordered_json payload = {{"notes", nlohmann::ordered_json::object()},
                                    {"noteUpdatedAt", nlohmann::ordered_json::object()}};
  for (const auto& [key, note] : notes.notes) payload["notes"][key] = note;
  for (const auto& [key, time] : notes.times) payload["noteUpdatedAt"][key] = time;
  auto plain = payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The plaintext is wiped when the function returns, on every path.
  const WipedOnExit wiped(plain);
  // The tag is counted here against the same bound the reader places on a decoded ciphertext, so
  // any notes sealed here can be read back.
  if (plain.size() + tag_size > longest_sealed_notes) {
    return Outcome<Nothing>::failure("The notes are too long for a library file (" +
                                     std::to_string(longest_sealed_notes >> 20) + " MB at most).");
  }

  SealedLibraryNotes sealed;
  sealed.limits = limits;
  // A fresh salt and nonce on each sealing mean the same notes sealed twice give different keys
  // and ciphertexts.
  randombytes_buf(sealed.salt.data(), sealed.salt.size());
  randombytes_buf(sealed.nonce.data(), sealed.nonce.size());
  // The salt and limits must be in the file before associated_data runs, because it reads them
  // from file.notes; the ciphertext is filled in afterwards.
  file.notes = sealed;
  std::array<unsigned char, key_size> derived{};
  if (!derive_key(derived, passphrase, sealed)) {
    // On failure the half-made notes are removed, so the file carries no notes rather than notes
    // without a ciphertext.
    file.notes.reset();
    return Outcome<Nothing>::failure("There is not enough memory to seal the notes with the passphrase.");
  }
  const auto associated = associated_data(file);
  // The ciphertext is the plaintext plus the tag; for example, 1,000 bytes of notes become 1,016.
  file.notes->ciphertext.assign(plain.size() + tag_size, '\0');
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(file.notes->ciphertext.data()), &length,
                                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                             reinterpret_cast<const unsigned char*>(associated.data()),
                                             associated.size(), nullptr, sealed.nonce.data(), derived.data());
  // The key is cleared as soon as it has been used.
  sodium_memzero(derived.data(), derived.size());
  return Nothing{};
}

Outcome<LibraryNotes> open_library_notes(const LibraryFile& file, std::string_view passphrase) {
  using Result = Outcome<LibraryNotes>;
  // A file without notes opens to empty notes, with no passphrase used and no key derived.
  if (!file.notes) return LibraryNotes{};
  if (sodium_init() < 0) return Result::failure("The sealing library did not start.");
  const auto& sealed = *file.notes;
  std::array<unsigned char, key_size> derived{};
  // The key is derived again from the salt and limits stored in the file.
  if (!derive_key(derived, passphrase, sealed)) return Result::failure("There is not enough memory to open the notes.");
  const auto associated = associated_data(file);
  // For example, a 1,016-byte ciphertext gives 1,000 bytes of plaintext.
  std::string plain(sealed.ciphertext.size() - tag_size, '\0');
  const WipedOnExit wiped(plain);
  unsigned long long length = 0;
  // Authentication covers the ciphertext and, through the associated data, the header, the scans'
  // digest, the salt and the limits. A wrong passphrase and an edited file both fail here in the
  // same way.
  const bool opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                          reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
                          reinterpret_cast<const unsigned char*>(sealed.ciphertext.data()), sealed.ciphertext.size(),
                          reinterpret_cast<const unsigned char*>(associated.data()), associated.size(),
                          sealed.nonce.data(), derived.data()) == 0;
  sodium_memzero(derived.data(), derived.size());
  if (!opened) {
    return Result::failure(
        "The passphrase does not open the notes of this library file, or the file was changed after it was written.");
  }

  const auto broken = [](const std::string& what) {
    return Result::failure("The notes of this library file cannot be read: " + what + ".");
  };
  nlohmann::ordered_json payload;
  try {
    // The opened text is checked like a file: depth first, then parsing, with the plaintext wiped
    // on every return.
    if (json_nests_deeper_than(plain)) return broken(json_depth_fault());
    payload = nlohmann::ordered_json::parse(plain);
  } catch (const nlohmann::json::exception& fault) {
    return broken("they are not JSON (" + json_fault_description(fault) + ")");
  }
  const auto notes = payload.is_object() ? payload.find("notes") : payload.end();
  const auto times = payload.is_object() ? payload.find("noteUpdatedAt") : payload.end();
  if (notes == payload.end() || !notes->is_object() || times == payload.end() || !times->is_object()) {
    return broken("they lack the notes or their times");
  }
  // The key counts are bounded before any note is copied.
  if (notes->size() > most_stored_notes || times->size() > most_stored_notes) {
    return broken("they hold more than " + std::to_string(most_stored_notes) + " note keys");
  }
  LibraryNotes read;
  for (const auto& [key, note] : notes->items()) {
    if (key.empty() || key.size() > longest_note_key) return broken("a note key is empty or too long");
    if (!note.is_object() && !note.is_string()) return broken("the note " + key + " is neither a note nor a text");
    // A note's size is the size of its compact dump; 1 MiB passes.
    if (note.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).size() > longest_note_value) {
      return broken("the note " + key + " is longer than a note can be");
    }
    read.notes.emplace(key, note);
  }
  // A time may belong to a key with no note, which is how a deleted note arrives. The times are
  // not parsed here.
  for (const auto& [key, time] : times->items()) {
    if (key.empty() || key.size() > longest_note_key || !time.is_string() ||
        time.get_ref<const std::string&>().size() > longest_time_text) {
      return broken("a note's time is not a text");
    }
    read.times.emplace(key, time.get<std::string>());
  }
  return read;
}

}  // namespace rackward
