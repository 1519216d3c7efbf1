// The name rules. Every pattern is ASCII, so the texts are handled as UTF-8 bytes: a byte beyond
// ASCII is never a word character, exactly as a character beyond ASCII is not in the interface's
// patterns.
#include "library_model/library_names.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "common/unicode_text.hpp"
#include "library_model/model_values.hpp"

namespace rackward {
namespace {

// Keys shorter than this match only when equal; longer ones also match when one stands inside the
// other, and the index's pieces have this length.
constexpr std::size_t shortest_contained_key = 6;

bool is_word_byte(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9') || character == '_';
}

// A boundary is where exactly one side is a word byte, and a side outside the text counts as
// non-word: in "a b" indexes 0, 1, 2 and 3 are all boundaries.
bool is_word_boundary(std::string_view text, std::size_t index) {
  const bool before = index > 0 && is_word_byte(text[index - 1]);
  const bool after = index < text.size() && is_word_byte(text[index]);
  return before != after;
}

bool starts_with_ignoring_case(std::string_view text, std::size_t index, std::string_view word) {
  // The length check comes first so that substr never reads past the end.
  return index + word.size() <= text.size() && equals_ignoring_ascii_case(text.substr(index, word.size()), word);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && equals_ignoring_ascii_case(text.substr(text.size() - ending.size()), ending);
}

// The text without the longest of the endings it ends with (a pattern anchored at the end matches
// from the leftmost place it can); unchanged when it ends with none.
template <std::size_t Count>
std::string without_longest_ending(std::string text, const std::array<std::string_view, Count>& endings) {
  // The test is case-sensitive, so callers pass lowercased text; only one ending is removed and
  // the space before it stays: "echo vst3" becomes "echo ".
  std::size_t longest = 0;
  for (const auto ending : endings) {
    if (ending.size() > longest && text.ends_with(ending)) longest = ending.size();
  }
  text.resize(text.size() - longest);
  return text;
}

// Every whole-word occurrence of the words removed, left to right; at each place the first word of
// the list that stands there as a whole word is taken.
template <std::size_t Count>
std::string without_words(std::string_view text, const std::array<std::string_view, Count>& words) {
  std::string result;
  result.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    bool removed = false;
    // A word is removed only with a boundary both before and after it, so au is not taken from
    // aura; among words fitting at one place the first listed is taken.
    if (is_word_boundary(text, index)) {
      for (const auto word : words) {
        if (text.substr(index).starts_with(word) && is_word_boundary(text, index + word.size())) {
          index += word.size();
          removed = true;
          break;
        }
      }
    }
    // Bytes not removed are copied one at a time, so the spaces around removed words stay: "echo
    // stereo mono" becomes "echo  " with variant_words.
    if (!removed) result += text[index++];
  }
  return result;
}

// "free" and "amp" as whole words with white space between them become "freeamp".
std::string with_free_amp_joined(std::string_view text) {
  std::string result;
  std::size_t index = 0;
  while (index < text.size()) {
    // free needs a boundary before it and at least one white space after it, and amp a boundary
    // after it: "free  amp" becomes freeamp, while "free amplifier" stays as it is.
    if (is_word_boundary(text, index) && text.substr(index).starts_with("free")) {
      auto after = index + 4;
      std::size_t spaces = 0;
      while (const auto length = model_whitespace_length(text, after + spaces)) spaces += length;
      const auto amp = after + spaces;
      if (spaces > 0 && text.substr(amp).starts_with("amp") && is_word_boundary(text, amp + 3)) {
        result += "freeamp";
        index = amp + 3;
        continue;
      }
    }
    result += text[index++];
  }
  return result;
}

// file_extensions also strips .dll from names and keys, but bundle_extensions leaves it out, so
// pick_name does not count a .dll ending against a name.
constexpr std::array<std::string_view, 6> file_extensions{".vst3", ".vst", ".component", ".aaxplugin", ".clap", ".dll"};
constexpr std::array<std::string_view, 5> bundle_extensions{".vst3", ".vst", ".component", ".aaxplugin", ".clap"};
// name_key removes these both as endings and as whole words; audio unit is the only entry with a
// space in it.
constexpr std::array<std::string_view, 9> format_words{"vst3", "vst2",      "vst",        "au",    "aax",
                                                       "clap", "component", "audio unit", "plugin"};
constexpr std::array<std::string_view, 8> architecture_endings{"x64",   "x86",    "32bit", "32-bit",
                                                               "64bit", "64-bit", "arm64", "intel"};
constexpr std::array<std::string_view, 4> windows_endings{"x64", "x86", "win32", "win64"};
constexpr std::array<std::string_view, 11> variant_words{"mono",  "stereo", "x64",       "x86",   "32bit", "32-bit",
                                                         "64bit", "64-bit", "universal", "arm64", "intel"};

// A brand prefix: its words, separated by white space, then a colon with white space around it.
struct BrandPrefix {
  std::string_view first;
  std::string_view second;  // empty for a one-word brand
};
// Each prefix is tried once, in this order, so stacked prefixes go only in list order: "Waves:
// FabFilter: X" becomes X, but "FabFilter: Waves: X" becomes "Waves: X".
constexpr std::array<BrandPrefix, 7> brand_prefixes{{{"Quorvin", "Plugins"},
                                                     {"Waves", ""},
                                                     {"FabFilter", ""},
                                                     {"iZotope", ""},
                                                     {"Soundtoys", ""},
                                                     {"Arturia", ""},
                                                     {"Native", "Instruments"}}};

std::size_t whitespace_run(std::string_view text, std::size_t index) {
  std::size_t length = 0;
  while (const auto next = model_whitespace_length(text, index + length)) length += next;
  return length;
}

// The length of the prefix at the start of the text, or 0 when it does not stand there.
std::size_t prefix_length(std::string_view text, const BrandPrefix& prefix) {
  // Both words match ignoring ASCII case, the second needs white space before it, and the colon
  // may have white space on both sides, all counted: "waves : Reverb" gives 8.
  if (!starts_with_ignoring_case(text, 0, prefix.first)) return 0;
  auto index = prefix.first.size();
  if (!prefix.second.empty()) {
    const auto spaces = whitespace_run(text, index);
    if (spaces == 0 || !starts_with_ignoring_case(text, index + spaces, prefix.second)) return 0;
    index += spaces + prefix.second.size();
  }
  index += whitespace_run(text, index);
  // Without a colon nothing is stripped, so "Waves Reverb" keeps its name.
  if (index >= text.size() || text[index] != ':') return 0;
  ++index;
  return index + whitespace_run(text, index);
}

bool is_ascii_letter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool is_ascii_digit(char character) {
  return character >= '0' && character <= '9';
}

// The name keys of many plug-ins' keys that are long enough to stand inside another.
void add_to(std::map<std::string, std::vector<std::string>, std::less<>>& index, std::string piece,
            const std::string& key) {
  index[std::move(piece)].push_back(key);
}

}  // namespace

// Counts UTF-16 code units from UTF-8: continuation bytes are skipped and a lead byte of 0xF0 or
// more, which starts a four-byte sequence, counts two; a two-byte é counts 1, a four-byte emoji 2.
std::size_t interface_length(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if ((byte & 0xC0u) == 0x80u) continue;  // a continuation byte
    length += byte >= 0xF0 ? 2 : 1;
  }
  return length;
}

// Backslashes count as separators; the text after the last one keeps its case, and only the first
// listed extension it ends with, in any case, is removed: C:\Plugins\Echo.VST3 gives Echo.
std::string file_name_from_path(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const auto slash = slashed.rfind('/');
  std::string name = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
  for (const auto extension : file_extensions) {
    if (ends_with_ignoring_case(name, extension)) {
      name.resize(name.size() - extension.size());
      break;
    }
  }
  return name;
}

std::string strip_vendor_prefix(std::string_view name) {
  std::string text(name);
  for (const auto& prefix : brand_prefixes) {
    if (const auto length = prefix_length(text, prefix)) text.erase(0, length);
  }
  // Trimming comes after all prefixes, so a name that is only a prefix, such as "Waves:", becomes
  // empty.
  return std::string(trim_model_whitespace(text));
}

std::string expand_hook_name(std::string_view name) {
  const auto fallback = [&name] { return std::string(trim_model_whitespace(name)); };
  // Only iz in any case, then ASCII letters, then digits, then exactly one hook ending in any
  // case, is rewritten: izEcho4auhook becomes "Echo 4", while izEchoauhook keeps its name, as the
  // letters take the whole ending and no digits follow.
  if (!starts_with_ignoring_case(name, 0, "iz")) return fallback();
  std::size_t index = 2;
  const auto letters_start = index;
  while (index < name.size() && is_ascii_letter(name[index])) ++index;
  const auto letters = name.substr(letters_start, index - letters_start);
  const auto digits_start = index;
  while (index < name.size() && is_ascii_digit(name[index])) ++index;
  const auto digits = name.substr(digits_start, index - digits_start);
  if (letters.empty() || digits.empty()) return fallback();
  const auto rest = to_ascii_lower(name.substr(index));
  constexpr std::array<std::string_view, 6> endings{"hook",    "auhook",   "aaxhook",
                                                    "vsthook", "vst3hook", "componenthook"};
  if (std::find(endings.begin(), endings.end(), rest) == endings.end()) return fallback();
  return std::string(trim_model_whitespace(std::string(letters) + " " + std::string(digits)));
}

std::string name_key(std::string_view name) {
  // Endings are cut while spaces still separate them, whole words next, then every byte but a-z
  // and 0-9 is dropped (non-ASCII letters too) and a Windows ending is cut again: "Echo Stereo
  // (x64).vst3" gives echo, and "Echo-Win64!" gives echo only through the last step.
  auto text = to_unicode_lower(expand_hook_name(strip_vendor_prefix(name)));
  for (const auto extension : file_extensions) {
    if (text.ends_with(extension)) {
      text.resize(text.size() - extension.size());
      break;
    }
  }
  text = with_free_amp_joined(text);
  text = without_longest_ending(std::move(text), format_words);
  text = without_longest_ending(std::move(text), architecture_endings);
  text = without_longest_ending(std::move(text), windows_endings);
  text = without_words(text, format_words);
  text = without_words(text, variant_words);
  std::erase_if(text,
                [](char character) { return !((character >= 'a' && character <= 'z') || is_ascii_digit(character)); });
  return without_longest_ending(std::move(text), windows_endings);
}

std::string group_key(std::string_view name, std::string_view path) {
  // An empty name is keyed as unknown_plugin_name; a key that comes out empty falls back to the
  // file name's key, then to unknown_plugin_key.
  auto key = name_key(name.empty() ? unknown_plugin_name : name);
  if (key.empty()) key = name_key(file_name_from_path(path));
  if (key.empty()) key = unknown_plugin_key;
  return key;
}

std::string pick_name(std::string_view kept, std::string_view found) {
  auto current = strip_vendor_prefix(kept);
  auto candidate = strip_vendor_prefix(found);
  // Both names are compared and returned with prefixes stripped; an empty or unknown kept name
  // gives the found one, and an empty or unknown found name gives the kept one.
  if (current.empty() || current == unknown_plugin_name) return candidate;
  if (candidate.empty() || candidate == unknown_plugin_name) return current;
  const auto has_extension = [](std::string_view text) {
    return std::any_of(bundle_extensions.begin(), bundle_extensions.end(),
                       [text](std::string_view extension) { return ends_with_ignoring_case(text, extension); });
  };
  const bool current_has_extension = has_extension(current);
  const bool candidate_has_extension = has_extension(candidate);
  // A bundle extension loses to a plain name; otherwise the shorter by interface_length wins and a
  // tie keeps the kept name: Echo.vst3 against "Echo Delay" gives "Echo Delay".
  if (current_has_extension && !candidate_has_extension) return candidate;
  if (candidate_has_extension && !current_has_extension) return current;
  return interface_length(candidate) < interface_length(current) ? candidate : current;
}

std::vector<std::string> name_keys_of(const LibraryPlugin& plugin) {
  std::vector<std::string> keys;
  const auto add = [&keys](std::string key) {
    // Empty keys and unknown_plugin_key are never listed, so a plug-in with no other key is never
    // the same as any plug-in.
    if (!key.empty() && key != unknown_plugin_key && std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(std::move(key));
    }
  };
  add(name_key(plugin.name));
  for (const auto& path : plugin.paths) add(name_key(file_name_from_path(path)));
  return keys;
}

bool is_same_plugin(const LibraryPlugin& first, const LibraryPlugin& second) {
  const auto first_keys = name_keys_of(first);
  const auto second_keys = name_keys_of(second);
  for (const auto& left : first_keys) {
    for (const auto& right : second_keys) {
      if (left == right) return true;
      const auto& shorter = left.size() <= right.size() ? left : right;
      const auto& longer = left.size() <= right.size() ? right : left;
      // echoverb and echoverbpro match, since the shorter has 8 bytes and stands inside the
      // longer; echo and echopro do not, as 4 is below the minimum.
      if (shorter.size() >= shortest_contained_key && longer.find(shorter) != std::string::npos) return true;
    }
  }
  return false;
}

SamePluginIndex::SamePluginIndex(const std::vector<LibraryPlugin>& plugins) {
  for (std::size_t index = 0; index < plugins.size(); ++index) {
    for (auto& key : name_keys_of(plugins[index])) {
      // owners_ lists plug-in indexes in ascending order, each at most once per key.
      auto& owners = owners_[key];
      if (!owners.empty() && owners.back() == index) continue;
      owners.push_back(index);
    }
  }
  for (const auto& [key, owners] : owners_) {
    if (key.size() < shortest_contained_key) continue;
    // by_first_piece_ files a key under its first shortest_contained_key bytes and by_piece_ under
    // each distinct window of that length, the set keeping a key listed once per piece.
    add_to(by_first_piece_, key.substr(0, shortest_contained_key), key);
    std::set<std::string> pieces;
    for (std::size_t start = 0; start + shortest_contained_key <= key.size(); ++start) {
      pieces.insert(key.substr(start, shortest_contained_key));
    }
    for (const auto& piece : pieces) add_to(by_piece_, piece, key);
  }
}

// The indexes of the plug-ins that is_same_plugin would pair with this one, found through the maps
// instead of comparing every key with every key.
std::vector<std::size_t> SamePluginIndex::matches(const LibraryPlugin& plugin) const {
  std::set<std::size_t> found;
  const auto take = [this, &found](std::string_view key) {
    const auto owners = owners_.find(key);
    if (owners != owners_.end()) found.insert(owners->second.begin(), owners->second.end());
  };
  for (const auto& key : name_keys_of(plugin)) {
    take(key);
    if (key.size() < shortest_contained_key) continue;
    // Longer keys that hold this one.
    if (const auto holders = by_piece_.find(std::string_view(key).substr(0, shortest_contained_key));
        holders != by_piece_.end()) {
      for (const auto& other : holders->second) {
        if (other.size() > key.size() && other.find(key) != std::string::npos) take(other);
      }
    }
    // Shorter keys that this one holds.
    for (std::size_t start = 0; start + shortest_contained_key <= key.size(); ++start) {
      const auto held = by_first_piece_.find(std::string_view(key).substr(start, shortest_contained_key));
      if (held == by_first_piece_.end()) continue;
      for (const auto& other : held->second) {
        if (other.size() < key.size() && key.find(other) != std::string::npos) take(other);
      }
    }
  }
  // The set gives each index once, in ascending order.
  return {found.begin(), found.end()};
}

}  // namespace rackward
