// The text operations of vendor matching. Lower-casing happens first, so the company words are
// found whatever their case.
#include "vendors/vendor_text_operations.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool is_ascii_letter_or_digit(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9');
}

// Company-form and filler words, each with its leading blank, removed in this order.
constexpr std::array<std::string_view, 16> filler_words{
    " limited",     " ltd.", " ltd",  " llc.", " llc", " inc.",     " inc",   " corp.",
    " corporation", " corp", " gmbh", " bv",   " srl", " software", " audio", " music"};

// Short capitalised texts that are real vendor names, not product codes.
constexpr std::array<std::string_view, 10> known_acronyms{"uvi",  "xln",  "mok",  "ujam", "korg",
                                                          "akai", "roli", "hofa", "maat", "landr"};
constexpr std::array<std::string_view, 6> placeholder_vendors{"manu",    "pace",         "vendor",
                                                              "unknown", "manufacturer", "unknown vendor"};
// Tools and frameworks that bundles name in place of their maker.
constexpr std::array<std::string_view, 4> tool_names{"ilok", "pace anti-piracy", "juce",
                                                     "steinberg media technologies"};

bool is_one_of(std::string_view text, const auto& texts) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

std::string normalize_for_match(std::string_view text) {
  std::string form = to_unicode_lower(text);
  // Each step is skipped when the text lacks a character that all its pieces hold: names rarely
  // hold a scheme, identifiers never hold a blank.
  if (form.find(':') != std::string::npos) {
    remove_every(form, "https://");
    remove_every(form, "http://");
  }
  remove_every(form, "www.");
  replace_every(form, "&", " and ");
  if (form.find(' ') != std::string::npos) {
    for (const auto word : filler_words) remove_every(form, word);
  }
  std::erase_if(form, [](char character) { return !is_ascii_letter_or_digit(character); });
  return form;
}

bool is_bad_vendor_value(std::string_view text) {
  const auto trimmed = trim_whitespace(text);
  if (trimmed.empty()) return true;
  const auto lowered = to_unicode_lower(trimmed);
  if (is_one_of(lowered, known_acronyms)) return false;
  if (is_one_of(lowered, placeholder_vendors)) return true;
  if (std::any_of(tool_names.begin(), tool_names.end(),
                  [&](std::string_view tool) { return lowered.find(tool) != std::string::npos; })) {
    return true;
  }
  return trimmed.size() <= 5 && std::all_of(trimmed.begin(), trimmed.end(), [](char character) {
           return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
         });
}

std::optional<std::string> clean_nonempty(std::string_view text) {
  const auto trimmed = trim_whitespace(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> domain_from_url(std::string_view text) {
  std::string rest(trim_whitespace(text));
  remove_every(rest, "https://");
  remove_every(rest, "http://");
  remove_every(rest, "www.");
  if (const auto slash = rest.find('/'); slash != std::string::npos) rest.erase(slash);
  if (rest.find('.') == std::string::npos) return std::nullopt;
  return to_unicode_lower(rest);
}

}  // namespace rackward
