// The HTTP client against the stand-in site: status texts, redirects and the methods they lead to,
// HEAD and body-less GET, and proxies that loopback addresses never use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/curl_http_client.hpp"
#include "maker_site.hpp"
#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

using maker_site::CannedAnswer;
using maker_site::LoopbackAddress;
using maker_site::MakerSite;
using test_support::ScopedEnvironmentVariable;

class HttpClientTest : public ::testing::Test {
 protected:
  // ASSERT inside SetUp ends the test at once if the site cannot start.
  void SetUp() override { ASSERT_TRUE(site.start()); }

  std::unique_ptr<HttpClient> client() {
    // A fresh client with a known user agent and a 2 s time limit; tests that need another limit
    // build their own.
    auto created = make_curl_http_client({"Rackward/0.1 test", std::chrono::milliseconds(2'000)});
    EXPECT_TRUE(created.ok());
    return std::move(created).value();
  }

  MakerSite site{{"key", "[]", "{}", "0.1.3", false}};
};

TEST(HttpStatusText, names_the_standard_phrase_or_says_the_code_is_unknown) {
  // Codes missing from the table give "<unknown status code>", even inside a valid class such as
  // 2xx.
  const std::vector<std::pair<long, std::string>> cases{
      {200, "200 OK"},
      {401, "401 Unauthorized"},
      {404, "404 Not Found"},
      {405, "405 Method Not Allowed"},
      {503, "503 Service Unavailable"},
      {299, "299 <unknown status code>"},
      {799, "799 <unknown status code>"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(http_status_text(status), text);
}

TEST_F(HttpClientTest, a_get_carries_the_user_agent_and_gives_status_and_body) {
  site.answer("/document", CannedAnswer{201, "hello", "text/plain", {}, {}});
  auto http = client();
  const auto response = http->get(site.base_url() + "/document");
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response.value().status, 201);
  EXPECT_EQ(response.value().body, "hello");
  EXPECT_FALSE(response.value().body_error);
  // The site records what it received, so this checks the header as it actually arrived.
  const auto requests = site.requests_for("/document");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].header("User-Agent"), "Rackward/0.1 test");
}

TEST_F(HttpClientTest, ten_redirects_are_followed_and_an_eleventh_is_refused) {
  auto http = client();
  // The redirect path answers with the given number of redirects before "arrived"; ten is the
  // client's limit.
  const auto followed = http->get(site.base_url() + "/stand-in/redirect/10");
  ASSERT_TRUE(followed.ok()) << followed.error();
  EXPECT_EQ(followed.value().status, 200);
  EXPECT_EQ(followed.value().body, "arrived");

  const auto refused = http->get(site.base_url() + "/stand-in/redirect/11");
  ASSERT_FALSE(refused.ok());
  // The error text for too many redirects is passed through word for word.
  EXPECT_EQ(refused.error(), "Maximum (10) redirects followed");
}

TEST_F(HttpClientTest, a_post_becomes_a_get_after_301_302_and_303_and_stays_a_post_after_307_and_308) {
  struct RedirectCase {
    int status;
    HttpMethod method;
    std::string method_at_target;
    std::string body_at_target;
  };
  const std::string body = R"({"a":1})";
  // The GET and HEAD cases show that those methods keep their method through any redirect,
  // including 301 and 303.
  const RedirectCase cases[] = {
      {301, HttpMethod::post, "GET", ""},    {302, HttpMethod::post, "GET", ""},    {303, HttpMethod::post, "GET", ""},
      {307, HttpMethod::post, "POST", body}, {308, HttpMethod::post, "POST", body}, {301, HttpMethod::get, "GET", ""},
      {303, HttpMethod::head, "HEAD", ""},   {307, HttpMethod::head, "HEAD", ""},
  };
  site.answer("/target", CannedAnswer{200, "arrived", "text/plain", {}, {}});
  for (const auto& example : cases) {
    // Clearing per case means the count at "/target" and requests()[0] both describe only this
    // case.
    site.clear_requests();
    const auto moved = "/moved/" + std::to_string(example.status);
    // The fifth field is the redirect target.
    site.answer(moved, CannedAnswer{example.status, "", "text/plain", {}, site.base_url() + "/target"});
    HttpRequest request;
    request.method = example.method;
    request.url = site.base_url() + moved;
    // Only POST carries a body, so every GET and HEAD case expects an empty body at the target.
    if (example.method == HttpMethod::post) request.body = body;
    auto http = client();

    const auto response = http->send(request);

    ASSERT_TRUE(response.ok()) << example.status << ": " << response.error();
    EXPECT_EQ(response.value().status, 200) << example.status;
    const auto arrived = site.requests_for("/target");
    ASSERT_EQ(arrived.size(), 1U) << example.status;
    EXPECT_EQ(arrived[0].method, example.method_at_target) << example.status << " after " << site.requests()[0].method;
    EXPECT_EQ(arrived[0].body, example.body_at_target) << example.status;
  }
}

TEST(HttpClientProxyTest, a_proxy_named_in_the_environment_is_used_for_other_sites_but_never_for_loopback) {
  // The proxy is itself a MakerSite, so it records every request that reaches it.
  MakerSite proxy{{"key", "[]", "{}", "0.1.3", false}};
  ASSERT_TRUE(proxy.start());
  const ScopedEnvironmentVariable http_proxy("http_proxy", proxy.base_url());
  const ScopedEnvironmentVariable all_proxy("ALL_PROXY", proxy.base_url());
  // Both spellings of no_proxy are cleared so nothing in the environment exempts loopback; the
  // client has to do that on its own.
  const ScopedEnvironmentVariable no_proxy("no_proxy", std::nullopt);
  const ScopedEnvironmentVariable no_proxy_capitals("NO_PROXY", std::nullopt);
  // A client of its own for each request, so that no connection outlives the site it went to.
  const auto get = [](const std::string& url) {
    auto created = make_curl_http_client({"Rackward/0.1 test", std::chrono::milliseconds(2'000)});
    // A failed creation is turned into the lambda's own result type so both paths return the same
    // type.
    if (!created.ok()) return Outcome<HttpResponse>::failure(created.error());
    return std::move(created).value()->get(url);
  };

  // Another site goes through the proxy, which shows that the client reads the setting at all.
  const auto elsewhere = get("http://maker.invalid/document");
  ASSERT_TRUE(elsewhere.ok()) << elsewhere.error();
  ASSERT_EQ(proxy.requests().size(), 1U);
  // The Host header shows that the proxy received a request addressed to the other site.
  EXPECT_EQ(proxy.requests()[0].header("Host"), "maker.invalid");
  // Cleared so the loop below can check that the proxy stays untouched.
  proxy.clear_requests();

  // This covers a literal IPv4 address, the name in two cases, and a bracketed IPv6 address.
  const std::pair<std::string, LoopbackAddress> loopback_hosts[] = {
      {"127.0.0.1", LoopbackAddress::ipv4},
      {"localhost", LoopbackAddress::ipv4},
      {"LocalHost", LoopbackAddress::ipv4},
      {"[::1]", LoopbackAddress::ipv6},
  };
  for (const auto& [host, address] : loopback_hosts) {
    // The sixth field picks the address family the site listens on.
    MakerSite site{{"key", "[]", "{}", "0.1.3", false, address}};
    // start gives the port as an optional, so an empty result means the site failed to start.
    const auto port = site.start();
    ASSERT_TRUE(port) << host;
    site.answer("/document", CannedAnswer{200, "from the site", "text/plain", {}, {}});

    const auto response = get("http://" + host + ":" + std::to_string(*port) + "/document");

    ASSERT_TRUE(response.ok()) << host << ": " << response.error();
    EXPECT_EQ(response.value().body, "from the site") << host;
    EXPECT_EQ(site.requests_for("/document").size(), 1U) << host;
    EXPECT_TRUE(proxy.requests().empty()) << host;
  }
}

TEST_F(HttpClientTest, head_and_a_get_that_skips_the_body_give_the_status) {
  auto http = client();
  HttpRequest request;
  request.method = HttpMethod::head;
  request.url = site.base_url() + "/stand-in/head-refused";
  const auto head = http->send(request);
  // A 405 still counts as a response; only transport failures make ok() false.
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(head.value().status, 405);

  request.method = HttpMethod::get;
  // Same path, now GET with the body skipped: the status arrives and the body stays empty.
  request.response_body = ResponseBody::skip;
  const auto get = http->send(request);
  ASSERT_TRUE(get.ok()) << get.error();
  EXPECT_EQ(get.value().status, 200);
  EXPECT_EQ(get.value().body, "");
}

TEST_F(HttpClientTest, a_post_sends_its_headers_and_body_and_a_secret_header_stays_on_its_site) {
  MakerSite other{{"key", "[]", "{}", "0.1.3", false}};
  ASSERT_TRUE(other.start());
  // A 307 keeps POST and its body on the way to the other site, which sits on a different port and
  // so is another origin.
  site.answer("/post", CannedAnswer{307, "", "text/plain", {}, other.base_url() + "/post"});
  other.answer("/post", CannedAnswer{200, "done", "text/plain", {}, {}});
  auto http = client();
  HttpRequest request;
  request.method = HttpMethod::post;
  request.url = site.base_url() + "/post";
  request.headers = {{"Content-Type", "application/json", HeaderScope::every_site},
                     {"x-secret", "s3cret", HeaderScope::first_origin_only}};
  request.body = R"({"a":1})";
  const auto response = http->send(request);
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response.value().body, "done");

  const auto first = site.requests_for("/post");
  ASSERT_EQ(first.size(), 1U);
  EXPECT_EQ(first[0].header("x-secret"), "s3cret");
  const auto second = other.requests_for("/post");
  ASSERT_EQ(second.size(), 1U);
  EXPECT_EQ(second[0].method, "POST");
  EXPECT_EQ(second[0].body, R"({"a":1})");
  EXPECT_EQ(second[0].header("Content-Type"), "application/json");
  // The first_origin_only header is dropped once the redirect leaves the first origin, while the
  // every_site header follows.
  EXPECT_FALSE(second[0].header("x-secret"));
}

TEST_F(HttpClientTest, a_slow_answer_ends_in_a_time_out_and_other_schemes_are_never_fetched) {
  auto created = make_curl_http_client({"Rackward/0.1 test", std::chrono::milliseconds(200)});
  ASSERT_TRUE(created.ok());
  auto http = std::move(created).value();
  // The answer is delayed 2000 ms against a 200 ms limit.
  const auto slow = http->get(site.base_url() + "/stand-in/delay/2000");
  ASSERT_FALSE(slow.ok());
  EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();

  // Schemes other than HTTP are refused before any fetch.
  const auto file = http->get("file:///etc/hostname");
  EXPECT_FALSE(file.ok());
}

TEST_F(HttpClientTest, an_endless_body_is_cut_at_the_limit_long_before_the_time_limit) {
  // A 20 s limit, so only the size cap can end the endless body.
  auto created = make_curl_http_client({"Rackward/0.1 test", std::chrono::milliseconds(20'000)});
  ASSERT_TRUE(created.ok());
  auto http = std::move(created).value();
  const auto endless = site.base_url() + "/stand-in/endless";

  const auto capped = http->get(endless);
  // Going over the limit does not fail the request: the status still arrives, the body is cut, and
  // body_error says why.
  ASSERT_TRUE(capped.ok()) << capped.error();
  EXPECT_EQ(capped.value().status, 200);
  EXPECT_EQ(capped.value().body_error, "the answer is larger than 4 MiB");
  EXPECT_LE(capped.value().body.size(), http_default_body_limit);

  HttpRequest small;
  small.url = endless;
  // A per-request limit replaces the default, and the error text then counts bytes.
  small.body_limit = 1000;
  EXPECT_EQ(http->send(small).value().body_error, "the answer is larger than 1000 bytes");
  // A body within the limit is read whole.
  site.answer("/document", CannedAnswer{200, std::string(1000, 'x'), "text/plain", {}, {}});
  small.url = site.base_url() + "/document";
  // Exactly 1000 bytes equals the limit and is still read whole, so the limit is inclusive.
  EXPECT_EQ(http->send(small).value().body, std::string(1000, 'x'));
}

}  // namespace
}  // namespace rackward
