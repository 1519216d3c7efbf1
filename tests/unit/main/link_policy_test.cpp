// Which links the page may open in the default application.
#include "main/link_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

// Each case pairs a link with the expected answer. The scheme matches regardless of case. A bare
// scheme, an http link without "//", an empty mailto, a relative path and the empty string are all
// refused.
TEST(LinkPolicyTest, only_web_mail_and_telephone_links_may_be_opened) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://www.fabfilter.com/download", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com", true},
      {"tel:+4930123456", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"rackward://localhost/index.html", false},
      {"ftp://example.com", false},
      {"/relative/path", false},
      {"https:", false},
      {"http:example.com", false},
      {"mailto:", false},
      {"", false},
  };
  // Streaming the url names the failing case, since every case shares one test name.
  for (const auto& [url, allowed] : cases) EXPECT_EQ(link_may_be_opened(url), allowed) << url;
}

}  // namespace
}  // namespace rackward
