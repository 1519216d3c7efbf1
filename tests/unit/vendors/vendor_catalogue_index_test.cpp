// The catalogue index against a plain reading of the lookup rule: walk every candidate of every
// row in order for each value, with the compiled-in catalogue and values built from its own texts.
#include "vendors/vendor_catalogue_index.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "vendors/vendor_catalogue_document.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

struct RowForms {
  std::string display_name;
  std::vector<std::string> candidates;  // aliases, display name, domain; empty forms left out
};

std::vector<RowForms> forms_of(const std::vector<VendorInfo>& rows) {
  std::vector<RowForms> forms;
  for (const auto& row : rows) {
    RowForms row_forms{normalize_for_match(row.display_name), {}};
    std::vector<std::string> texts = row.aliases;
    texts.push_back(row.display_name);
    texts.push_back(row.domain);
    for (const auto& text : texts) {
      if (auto form = normalize_for_match(text); !form.empty()) row_forms.candidates.push_back(std::move(form));
    }
    forms.push_back(std::move(row_forms));
  }
  return forms;
}

// Display name equal, then any candidate equal, then the longest candidate in either direction
// with the earliest row kept on ties: each step a walk over all rows in catalogue order.
std::optional<std::size_t> reference_row(const std::vector<RowForms>& rows, const std::string& form) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].display_name == form) return row;
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (const auto& candidate : rows[row].candidates) {
      if (candidate == form) return row;
    }
  }
  std::optional<std::size_t> best;
  std::size_t best_score = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (const auto& candidate : rows[row].candidates) {
      const bool matches = form.find(candidate) != std::string::npos || candidate.find(form) != std::string::npos;
      if (matches && candidate.size() > best_score) {
        best_score = candidate.size();
        best = row;
      }
    }
  }
  return best;
}

TEST(VendorCatalogueIndex, picks_the_same_row_as_a_walk_over_every_candidate) {
  const auto parsed = parse_vendor_catalogue(compiled_in_vendor_catalogue());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto rows = forms_of(parsed.value());
  const VendorCatalogueIndex index(parsed.value());

  std::vector<std::string> values;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (const auto& candidate : rows[row].candidates) {
      values.push_back(candidate);
      // Parts of the candidate, and the candidate inside a longer text.
      values.push_back(candidate.substr(1));
      values.push_back(candidate.substr(0, candidate.size() - 1));
      values.push_back(candidate.substr(candidate.size() / 3, 3));
      values.push_back("x" + candidate + "9");
    }
    // Two rows' names run together, as bundle identifiers and file names often hold them.
    if (row + 1 < rows.size()) values.push_back(rows[row].display_name + rows[row + 1].display_name + "vst3");
  }
  for (const std::string extra : {"a", "z", "q", "0", "plugins", "comfabfilterproq3", "digital", "zzzzzz"}) {
    values.push_back(extra);
  }

  std::size_t matched = 0;
  for (const auto& value : values) {
    if (value.empty()) continue;
    const auto expected = reference_row(rows, value);
    ASSERT_EQ(index.best_row(value), expected) << value;
    if (expected) ++matched;
  }
  EXPECT_GT(matched, values.size() / 2);
}

// Evidence as bundles carry it: random runs of letters, digits, dots, blanks and company words,
// and pieces of the catalogue's own texts glued together, each looked up through its matching form.
TEST(VendorCatalogueIndex, picks_the_same_row_as_a_walk_over_every_candidate_for_random_evidence) {
  const auto parsed = parse_vendor_catalogue(compiled_in_vendor_catalogue());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto rows = forms_of(parsed.value());
  const VendorCatalogueIndex index(parsed.value());
  std::vector<std::string> texts;
  for (const auto& row : parsed.value()) {
    texts.insert(texts.end(), row.aliases.begin(), row.aliases.end());
    texts.push_back(row.display_name);
    texts.push_back(row.domain);
  }

  std::mt19937 random(20261216);
  const std::string characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ._-&";
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  std::size_t matched = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string value;
    const auto pieces = 1 + pick(4);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      if (pick(2) == 0) {
        const auto& text = texts[pick(texts.size())];
        const auto start = text.empty() ? 0 : pick(text.size());
        value += text.substr(start, 1 + pick(text.size() + 1));
      } else {
        for (std::size_t length = 1 + pick(8); length > 0; --length) value += characters[pick(characters.size())];
      }
      if (pick(3) == 0) value += pick(2) == 0 ? " Audio " : " Inc.";
    }
    const auto form = normalize_for_match(value);
    if (form.empty()) continue;
    const auto expected = reference_row(rows, form);
    ASSERT_EQ(index.best_row(form), expected) << value;
    if (expected) ++matched;
  }
  EXPECT_GT(matched, 250U);
}

}  // namespace
}  // namespace rackward
