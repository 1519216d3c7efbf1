// VendorCatalogueIndex: the rows of one catalogue with the matching forms of all their
// candidate texts worked out once, arranged so that a lookup does not walk every candidate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vendors/vendor_catalogue.hpp"

namespace rackward {

class VendorCatalogueIndex {
 public:
  explicit VendorCatalogueIndex(std::vector<VendorInfo> rows);

  [[nodiscard]] const std::vector<VendorInfo>& rows() const { return rows_; }

  // The row that a non-empty matching form picks, in three tiers: the earliest row whose display
  // name has that form; else the earliest row with any candidate (alias, display name, domain) of
  // that form; else the row of the longest candidate that contains the form or is contained in
  // it, the earliest row among equally long ones.
  [[nodiscard]] std::optional<std::size_t> best_row(std::string_view matching_form) const;

 private:
  // One distinct candidate form (a slice of forms_) with the earliest row that has it.
  struct Candidate {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::size_t row = 0;
  };
  // The text of a candidate from a position on, as a slice of forms_; sorted, these find every
  // candidate holding a form. The key is the slice's first eight characters, big end first and
  // padded with zero bytes, which orders most pairs without comparing the texts.
  struct Suffix {
    std::uint64_t key = 0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t candidate = 0;
  };
  // A prefix tree of the candidate forms, with each node's children in a sibling list. Node 0 is
  // the root, whose children are in first_level_.
  struct TrieNode {
    std::uint32_t first_child = 0;
    std::uint32_t next_sibling = 0;
    std::uint32_t candidate_plus_one = 0;  // the candidate that ends here, plus one; 0 for none
    char character = '\0';
  };
  struct LongestCandidate {
    std::size_t length = 0;
    std::size_t row = 0;
  };

  [[nodiscard]] std::string_view form_of(const Candidate& candidate) const;
  [[nodiscard]] std::string_view suffix_text(const Suffix& suffix) const {
    return {forms_.data() + suffix.begin, suffix.end - suffix.begin};
  }
  [[nodiscard]] static std::optional<std::size_t> find_row(const std::vector<Candidate>& sorted, std::string_view form,
                                                           const VendorCatalogueIndex& index);
  void add_to_trie(std::uint32_t candidate);
  // The longest candidate that lies inside the form, found by walking the trie from every start.
  [[nodiscard]] std::optional<LongestCandidate> longest_candidate_inside(std::string_view form) const;
  // The longest candidate that holds the form.
  [[nodiscard]] std::optional<LongestCandidate> longest_candidate_holding(std::string_view form) const;

  std::vector<VendorInfo> rows_;
  std::string forms_;
  std::vector<Candidate> candidates_;          // in catalogue order; suffixes and the trie refer to them
  std::vector<Candidate> candidates_by_form_;  // the same, sorted by form
  std::vector<Candidate> display_names_;       // sorted by form
  std::vector<Suffix> suffixes_;               // sorted by text
  std::vector<TrieNode> trie_;
  // The trie's first level, looked up directly by character: every start of a lookup begins here.
  std::array<std::uint32_t, 256> first_level_{};
};

}  // namespace rackward
