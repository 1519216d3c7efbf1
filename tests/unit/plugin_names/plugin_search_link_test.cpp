// The web-search link for a plug-in.
#include "plugin_names/plugin_search_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rackward {
namespace {

TEST(GooglePluginSearchUrl, builds_a_single_spaced_percent_encoded_query_on_the_given_search_page) {
  struct SearchCase {
    std::string vendor;
    std::string plugin_name;
    std::string expected;
  };
  const SearchCase cases[] = {
      {"Unknown vendor", "Pro  Q", "https://search.example/search?q=Pro%20Q%20plugin"},
      {"unknown vendor", "Pro Q", "https://search.example/search?q=unknown%20vendor%20Pro%20Q%20plugin"},
      {" \t", "Echo", "https://search.example/search?q=Echo%20plugin"},
      {" FabFilter ", "Pro-Q 3", "https://search.example/search?q=FabFilter%20Pro-Q%203%20plugin"},
      {"Müller", "A&B_x.y~z", "https://search.example/search?q=M%C3%BCller%20A%26B_x.y~z%20plugin"},
      {"Quorvin Plugins", "Dravel", "https://search.example/search?q=Quorvin%20Plugins%20Dravel%20plugin"},
  };
  for (const auto& example : cases) {
    EXPECT_EQ(google_plugin_search_url("https://search.example/search", example.vendor, example.plugin_name),
              example.expected);
  }
}

}  // namespace
}  // namespace rackward
