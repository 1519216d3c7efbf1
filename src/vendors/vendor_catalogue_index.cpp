// Builds the lookup structures of one catalogue and answers lookups from them. Everything lives
// in a few flat arrays: the index is rebuilt whenever the catalogue file changes, and it must
// cost far less than the scan that uses it.
#include "vendors/vendor_catalogue_index.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

std::uint64_t prefix_key(std::string_view text) {
  std::uint64_t key = 0;
  for (std::size_t index = 0; index < 8; ++index) {
    key = (key << 8U) | (index < text.size() ? static_cast<unsigned char>(text[index]) : 0U);
  }
  return key;
}

bool is_better(std::size_t length, std::size_t row, std::size_t best_length, std::size_t best_row) {
  return length > best_length || (length == best_length && row < best_row);
}

}  // namespace

VendorCatalogueIndex::VendorCatalogueIndex(std::vector<VendorInfo> rows) : rows_(std::move(rows)), trie_(1) {
  // Distinct forms in catalogue order, so that the first row seen for a form is the earliest.
  std::unordered_map<std::string, std::uint32_t> candidate_of_form;
  std::unordered_map<std::string, std::uint32_t> display_candidate_of_form;
  const auto add = [&](const std::string& form, std::size_t row, bool is_display_name) {
    if (form.empty()) return;
    auto [entry, added] = candidate_of_form.try_emplace(form, static_cast<std::uint32_t>(candidates_.size()));
    if (added) {
      candidates_.push_back(
          Candidate{static_cast<std::uint32_t>(forms_.size()), static_cast<std::uint32_t>(form.size()), row});
      forms_ += form;
    }
    if (is_display_name && display_candidate_of_form.try_emplace(form, entry->second).second) {
      display_names_.push_back(Candidate{candidates_[entry->second].offset, candidates_[entry->second].length, row});
    }
  };
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const auto& vendor = rows_[row];
    for (const auto& alias : vendor.aliases) add(normalize_for_match(alias), row, false);
    add(normalize_for_match(vendor.display_name), row, true);
    add(normalize_for_match(vendor.domain), row, false);
  }

  for (std::uint32_t candidate = 0; candidate < candidates_.size(); ++candidate) {
    add_to_trie(candidate);
    const auto end = candidates_[candidate].offset + candidates_[candidate].length;
    for (auto begin = candidates_[candidate].offset; begin < end; ++begin) {
      Suffix suffix{0, begin, end, candidate};
      suffix.key = prefix_key(suffix_text(suffix));
      suffixes_.push_back(suffix);
    }
  }
  // Forms hold letters and digits only, never a zero byte, so the padded keys order as the texts do.
  std::sort(suffixes_.begin(), suffixes_.end(), [this](const Suffix& left, const Suffix& right) {
    if (left.key != right.key) return left.key < right.key;
    return suffix_text(left) < suffix_text(right);
  });
  const auto by_form = [this](const Candidate& left, const Candidate& right) { return form_of(left) < form_of(right); };
  candidates_by_form_ = candidates_;
  std::sort(candidates_by_form_.begin(), candidates_by_form_.end(), by_form);
  std::sort(display_names_.begin(), display_names_.end(), by_form);
}

std::string_view VendorCatalogueIndex::form_of(const Candidate& candidate) const {
  return std::string_view(forms_).substr(candidate.offset, candidate.length);
}

std::optional<std::size_t> VendorCatalogueIndex::find_row(const std::vector<Candidate>& sorted, std::string_view form,
                                                          const VendorCatalogueIndex& index) {
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), form, [&](const Candidate& candidate, auto text) {
    return index.form_of(candidate) < text;
  });
  if (found == sorted.end() || index.form_of(*found) != form) return std::nullopt;
  return found->row;
}

void VendorCatalogueIndex::add_to_trie(std::uint32_t candidate) {
  std::uint32_t node = 0;
  for (const char character : form_of(candidates_[candidate])) {
    std::uint32_t child = node == 0 ? first_level_[static_cast<unsigned char>(character)] : trie_[node].first_child;
    while (child != 0 && trie_[child].character != character) child = trie_[child].next_sibling;
    if (child == 0) {
      child = static_cast<std::uint32_t>(trie_.size());
      TrieNode added;
      added.next_sibling = node == 0 ? 0 : trie_[node].first_child;
      added.character = character;
      trie_.push_back(added);
      if (node == 0) {
        first_level_[static_cast<unsigned char>(character)] = child;
      } else {
        trie_[node].first_child = child;
      }
    }
    node = child;
  }
  trie_[node].candidate_plus_one = candidate + 1;
}

std::optional<VendorCatalogueIndex::LongestCandidate> VendorCatalogueIndex::longest_candidate_inside(
    std::string_view form) const {
  std::optional<LongestCandidate> longest;
  for (std::size_t start = 0; start < form.size(); ++start) {
    std::uint32_t node = 0;
    for (std::size_t end = start; end < form.size(); ++end) {
      std::uint32_t child =
          end == start ? first_level_[static_cast<unsigned char>(form[end])] : trie_[node].first_child;
      while (child != 0 && trie_[child].character != form[end]) child = trie_[child].next_sibling;
      if (child == 0) break;
      node = child;
      if (trie_[node].candidate_plus_one == 0) continue;
      const auto& candidate = candidates_[trie_[node].candidate_plus_one - 1];
      if (!longest || is_better(candidate.length, candidate.row, longest->length, longest->row)) {
        longest = LongestCandidate{candidate.length, candidate.row};
      }
    }
  }
  return longest;
}

std::optional<VendorCatalogueIndex::LongestCandidate> VendorCatalogueIndex::longest_candidate_holding(
    std::string_view form) const {
  std::optional<LongestCandidate> longest;
  auto suffix =
      std::lower_bound(suffixes_.begin(), suffixes_.end(), form,
                       [this](const Suffix& entry, std::string_view text) { return suffix_text(entry) < text; });
  for (; suffix != suffixes_.end() && suffix_text(*suffix).starts_with(form); ++suffix) {
    const auto& candidate = candidates_[suffix->candidate];
    if (!longest || is_better(candidate.length, candidate.row, longest->length, longest->row)) {
      longest = LongestCandidate{candidate.length, candidate.row};
    }
  }
  return longest;
}

std::optional<std::size_t> VendorCatalogueIndex::best_row(std::string_view matching_form) const {
  if (matching_form.empty()) return std::nullopt;
  if (const auto row = find_row(display_names_, matching_form, *this)) return row;
  if (const auto row = find_row(candidates_by_form_, matching_form, *this)) return row;
  auto best = longest_candidate_inside(matching_form);
  if (const auto holding = longest_candidate_holding(matching_form)) {
    if (!best || is_better(holding->length, holding->row, best->length, best->row)) best = holding;
  }
  if (!best) return std::nullopt;
  return best->row;
}

}  // namespace rackward
