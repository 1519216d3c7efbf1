// Plug-in name cleaning: extensions, compact hook-bundle names and architecture markers.
#include "plugin_names/plugin_name_cleaning.hpp"

#include <array>
#include <optional>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_ascii_letter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool is_ascii_digit(char character) {
  return character >= '0' && character <= '9';
}

// Hook bundles run product name, version, format and the word Hook together, as in
// iZAlpha7VST3Hook; gives the readable product name, or none when nothing is left of it.
std::optional<std::string> expand_hook_name(std::string_view text) {
  const auto lower = to_ascii_lower(text);
  if (!lower.starts_with("iz") || !lower.ends_with("hook")) return std::nullopt;
  auto rest = text.substr(2);
  const auto rest_lower = std::string_view(lower).substr(2);
  constexpr std::array<std::string_view, 5> endings{"vst3hook", "vsthook", "aaxhook", "auhook", "hook"};
  for (const auto ending : endings) {
    if (rest_lower.ends_with(ending)) {
      rest.remove_suffix(ending.size());
      break;
    }
  }
  if (is_blank(rest)) return std::nullopt;
  std::string spaced;
  spaced.reserve(rest.size() + 4);
  for (std::size_t index = 0; index < rest.size(); ++index) {
    if (index > 0 && is_ascii_digit(rest[index]) && is_ascii_letter(rest[index - 1])) spaced.push_back(' ');
    spaced.push_back(rest[index]);
  }
  return upper_first_character(trim_whitespace(spaced));
}

std::string remove_architecture_marker(std::string text) {
  const auto lower = to_ascii_lower(text);
  constexpr std::array<std::string_view, 6> separated{"_x64", "-x64", " x64", "_x86", "-x86", " x86"};
  for (const auto marker : separated) {
    if (lower.ends_with(marker)) {
      text.resize(text.size() - marker.size());
      return std::string(trim_whitespace(text));
    }
  }
  if (lower.ends_with("x64") || lower.ends_with("x86")) {
    text.resize(text.size() - 3);
    return std::string(trim_whitespace(text));
  }
  return text;
}

}  // namespace

std::string clean_plugin_name(std::string_view name) {
  std::string text(name);
  constexpr std::array<std::string_view, 6> extensions{".vst3", ".vst", ".component", ".aaxplugin", ".clap", ".dll"};
  for (const auto extension : extensions) remove_every(text, extension);
  text = std::string(trim_whitespace(text));
  if (auto expanded = expand_hook_name(text)) text = std::move(*expanded);
  return remove_architecture_marker(std::move(text));
}

}  // namespace rackward
