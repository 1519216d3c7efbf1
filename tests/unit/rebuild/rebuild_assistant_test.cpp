// get_rebuild_instructions against the stand-in site: the request, the choice of the download
// link, and every error text.
#include "rebuild/rebuild_assistant.hpp"

#include <gtest/gtest.h>

#include "maker_site.hpp"

namespace rackward {
namespace {

using Json = nlohmann::ordered_json;
using maker_site::CannedAnswer;
using maker_site::MakerSite;

// This must match the key the site is built with; any other key gets 401, as a later test shows.
constexpr const char* access_key = "Abcdefghijklmnopqrstuv12";
constexpr const char* search_page = "https://search.example/search";
constexpr const char* assistant_path = "/api/rebuild-assistant";

CannedAnswer json_answer(int status, std::string body) {
  return CannedAnswer{status, std::move(body), "application/json", {}, {}};
}

class RebuildAssistantTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.start()); }

  [[nodiscard]] RebuildAssistantSettings settings() const {
    // The fields are, in order: site URL, access key, search page, time limit.
    return {site.base_url(), access_key, search_page, std::chrono::milliseconds(2'000)};
  }

  [[nodiscard]] std::string link(const std::string& path) const { return site.base_url() + path; }

  // The assistant answers with this plan, its texts naming the given link.
  void answer_plan_naming(const std::string& returned_link) {
    // The spaces around downloadUrl test trimming. Naming the same link in steps and notes lets
    // the tests see how the texts are rewritten.
    site.answer(
        assistant_path,
        json_answer(
            200, Json{{"rebuildMethod", "vendor_installer"},
                      {"downloadUrl", "  " + returned_link + " "},
                      {"steps", {"Download it from " + returned_link + ".", "Read https://elsewhere.example first."}},
                      {"notes", "Mirror: " + returned_link}}
                     .dump()));
  }

  [[nodiscard]] std::size_t requests_for(const std::string& path) const { return site.requests_for(path).size(); }

  MakerSite site{{access_key, "[]", "{}", "0.1.3", false}};
  // The fields are, in order: plugin name, vendor, platform, version, formats and saved URL, which
  // starts empty.
  RebuildRequest request{"Pro-Q 3", "FabFilter", "macOS", "3.21", {"VST3", "AU"}, ""};
};

TEST_F(RebuildAssistantTest, posts_the_compact_body_in_its_order_with_the_two_headers_and_the_user_agent) {
  request.saved_url = "";
  site.answer(assistant_path, json_answer(200, "{}"));
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();

  const auto posts = site.requests_for(assistant_path);
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].method, "POST");
  // The body has no whitespace and its keys in alphabetical order, whatever the order of the
  // request's fields.
  EXPECT_EQ(
      posts[0].body,
      R"({"formats":["VST3","AU"],"platform":"macOS","pluginName":"Pro-Q 3","savedUrl":"","vendor":"FabFilter","version":"3.21"})");
  EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
  EXPECT_EQ(posts[0].header("x-rackward-key"), access_key);
  EXPECT_EQ(posts[0].header("User-Agent"), "Rackward/0.1 rebuild-assistant");
}

TEST_F(RebuildAssistantTest, a_reachable_returned_link_is_kept_and_every_link_leaves_the_texts) {
  const auto returned = link("/stand-in/status/200");
  answer_plan_naming(returned);
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  EXPECT_EQ(plan.value()["downloadUrl"], returned);
  // urlVerified is the string "true", not a JSON boolean.
  EXPECT_EQ(plan.value()["urlVerified"], "true");
  EXPECT_EQ(plan.value()["actionLabel"], "Download");
  EXPECT_EQ(plan.value()["steps"], Json::parse(R"(["Download it from", "Read first"])"));
  EXPECT_EQ(plan.value()["notes"], "Mirror");
  EXPECT_EQ(plan.value()["rebuildMethod"], "vendor_installer");

  const auto checks = site.requests_for("/stand-in/status/200");
  ASSERT_EQ(checks.size(), 1U);
  // The check is a HEAD that leaves out the key header, which goes to the assistant alone.
  EXPECT_EQ(checks[0].method, "HEAD");
  EXPECT_FALSE(checks[0].header("x-rackward-key"));
  EXPECT_EQ(checks[0].header("User-Agent"), "Rackward/0.1 rebuild-assistant");
}

TEST_F(RebuildAssistantTest, an_unreachable_returned_link_gives_way_to_a_reachable_saved_link_in_the_texts_too) {
  const auto returned = link("/stand-in/status/404");
  const auto saved = link("/stand-in/status/204");
  answer_plan_naming(returned);
  // The saved link is trimmed of spaces and the newline before use.
  request.saved_url = " " + saved + "\n";
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  EXPECT_EQ(plan.value()["downloadUrl"], saved);
  EXPECT_EQ(plan.value()["urlVerified"], "saved_vendor_link");
  // The returned link is replaced by the saved one in the texts. The other link is still removed.
  EXPECT_EQ(plan.value()["steps"], Json::parse("[\"Download it from " + saved + "\", \"Read first\"]"));
  EXPECT_EQ(plan.value()["notes"], "Mirror: " + saved);
  // HEAD, then GET, for the failing link; the saved link answers HEAD at once.
  EXPECT_EQ(requests_for("/stand-in/status/404"), 2U);
  EXPECT_EQ(requests_for("/stand-in/status/204"), 1U);
}

TEST_F(RebuildAssistantTest, without_any_reachable_link_the_search_link_replaces_the_returned_one) {
  const auto returned = link("/stand-in/status/500");
  answer_plan_naming(returned);
  request.saved_url = link("/stand-in/status/403");
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  // The search link is built from the vendor and the plugin name when neither link answers.
  const std::string search = "https://search.example/search?q=FabFilter%20Pro-Q%203%20plugin";
  EXPECT_EQ(plan.value()["downloadUrl"], search);
  EXPECT_EQ(plan.value()["urlVerified"], "fallback_search");
  EXPECT_EQ(plan.value()["steps"], Json::parse("[\"Download it from " + search + "\", \"Read first\"]"));
  // The failing saved link also got HEAD, then GET.
  EXPECT_EQ(requests_for("/stand-in/status/403"), 2U);
}

TEST_F(RebuildAssistantTest, an_answer_without_a_link_and_no_saved_link_gets_the_search_link_and_loses_every_link) {
  site.answer(
      assistant_path,
      json_answer(200, R"({"steps":["Go to https://vendor.example/get."],"notes":"See https://vendor.example"})"));
  request.vendor = "Unknown vendor";
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  // The vendor "Unknown vendor" is left out of the query. The dump shows the keys in order of
  // insertion: the answer's own keys first, then downloadUrl, urlVerified and actionLabel
  // appended. No rebuildMethod is added.
  EXPECT_EQ(plan.value().dump(),
            R"({"steps":["Go to"],"notes":"See","downloadUrl":"https://search.example/search?q=Pro-Q%203%20plugin",)"
            R"("urlVerified":"fallback_search","actionLabel":"Download"})");
}

TEST_F(RebuildAssistantTest, a_saved_link_that_refuses_head_but_answers_get_counts_as_reachable) {
  site.answer(assistant_path, json_answer(200, "{}"));
  request.saved_url = link("/stand-in/head-refused");
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  EXPECT_EQ(plan.value()["urlVerified"], "saved_vendor_link");
  const auto checks = site.requests_for("/stand-in/head-refused");
  // A HEAD refused with 405 is followed by a GET, and the GET's success makes the link reachable.
  ASSERT_EQ(checks.size(), 2U);
  EXPECT_EQ(checks[0].method, "HEAD");
  EXPECT_EQ(checks[1].method, "GET");
}

TEST_F(RebuildAssistantTest, the_link_is_read_from_download_url_only_when_downloadUrl_is_absent) {
  const auto reachable = link("/stand-in/status/200");
  site.answer(assistant_path, json_answer(200, Json{{"download_url", reachable}}.dump()));
  const auto snake = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(snake.ok()) << snake.error();
  EXPECT_EQ(snake.value()["downloadUrl"], reachable);
  // The snake_case key is kept in the plan, next to the added downloadUrl.
  EXPECT_EQ(snake.value()["download_url"], reachable);
  EXPECT_EQ(snake.value()["urlVerified"], "true");

  // A null downloadUrl still counts as present, so download_url is ignored and the search link is
  // used.
  site.answer(assistant_path, json_answer(200, Json{{"downloadUrl", nullptr}, {"download_url", reachable}}.dump()));
  const auto null_link = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(null_link.ok()) << null_link.error();
  EXPECT_EQ(null_link.value()["urlVerified"], "fallback_search");
}

TEST_F(RebuildAssistantTest, each_link_is_checked_once_and_a_link_without_a_scheme_never) {
  const auto failing = link("/stand-in/status/404");
  answer_plan_naming(failing);
  request.saved_url = failing;
  const auto same = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ(same.value()["urlVerified"], "fallback_search");
  // One failing link that is both returned and saved is checked once: two requests (HEAD, then
  // GET), not four.
  EXPECT_EQ(requests_for("/stand-in/status/404"), 2U);

  site.clear_requests();
  site.answer(assistant_path, json_answer(200, "{}"));
  request.saved_url = site.base_url().substr(std::string("http://").size()) + "/stand-in/status/200";
  const auto bare = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare.value()["urlVerified"], "fallback_search");
  EXPECT_EQ(requests_for("/stand-in/status/200"), 0U);
}

TEST_F(RebuildAssistantTest, an_answer_that_is_not_an_object_comes_back_as_received_after_the_saved_link_check) {
  request.saved_url = link("/stand-in/status/200");
  // Arrays, numbers and strings are returned unchanged, links inside them included.
  for (const auto* body : {"[]", R"(["https://vendor.example"])", "42", R"("text")"}) {
    site.answer(assistant_path, json_answer(200, body));
    const auto plan = get_rebuild_instructions(request, settings());
    ASSERT_TRUE(plan.ok()) << plan.error();
    EXPECT_EQ(plan.value(), Json::parse(body));
  }
  // The saved link is checked once for each of the four answers, even though the answer is not
  // used.
  EXPECT_EQ(requests_for("/stand-in/status/200"), 4U);
}

TEST_F(RebuildAssistantTest, a_plan_composed_by_the_stand_in_reaches_the_caller_with_its_checked_link) {
  request.vendor = "Nobody In The Catalogue";
  request.saved_url = link("/stand-in/status/200");
  // No answer is set for the assistant path here, so the plan is the one the MakerSite composes
  // itself.
  const auto plan = get_rebuild_instructions(request, settings());
  ASSERT_TRUE(plan.ok()) << plan.error();
  EXPECT_EQ(plan.value()["rebuildMethod"], "web_search");
  EXPECT_EQ(plan.value()["downloadUrl"], request.saved_url);
  EXPECT_EQ(plan.value()["urlVerified"], "saved_vendor_link");
  EXPECT_FALSE(plan.value()["steps"].empty());
}

TEST_F(RebuildAssistantTest, failures_end_with_their_error_texts) {
  struct FailureCase {
    CannedAnswer answer;
    std::string error;
  };
  // A status failure appends the body word for word, newline included, or ends in ": " when the
  // body is empty. Parse errors pass on the JSON library's message. A 307 to the ten-redirect path
  // makes eleven redirects. "Could not read" marks a body failure; "Could not reach" marks a
  // transport failure.
  const std::vector<FailureCase> cases{
      {json_answer(404, "no such page"), "Rebuild Assistant returned status 404 Not Found: no such page"},
      {json_answer(503, "busy\nnow"), "Rebuild Assistant returned status 503 Service Unavailable: busy\nnow"},
      {json_answer(799, ""), "Rebuild Assistant returned status 799 <unknown status code>: "},
      {json_answer(200, "not json"),
       "Rebuild Assistant returned invalid JSON: parse error at line 1, column 2: syntax error while parsing value - "
       "invalid literal; last read: 'no'"},
      {json_answer(200, ""),
       "Rebuild Assistant returned invalid JSON: parse error at line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {CannedAnswer{307, "", "text/plain", {}, "/stand-in/redirect/10"},
       "Could not reach Rebuild Assistant: Maximum (10) redirects followed"},
      {json_answer(200, R"({"steps":)" + std::string(5'000, '[') + std::string(5'000, ']') + "}"),
       "Rebuild Assistant returned invalid JSON: the document nests deeper than 64 levels"},
      {CannedAnswer{307, "", "text/plain", {}, "/stand-in/endless"},
       "Could not read Rebuild Assistant response: the answer is larger than 4 MiB"},
  };
  // A generous time limit: the endless answer must end at the size limit, not at this one.
  auto patient = settings();
  // Copied from settings() so only the time limit changes.
  patient.time_limit = std::chrono::milliseconds(30'000);
  for (const auto& example : cases) {
    site.answer(assistant_path, example.answer);
    const auto plan = get_rebuild_instructions(request, patient);
    ASSERT_FALSE(plan.ok());
    EXPECT_EQ(plan.error(), example.error);
  }
}

TEST_F(RebuildAssistantTest, a_missing_or_wrong_key_is_refused_by_the_assistant) {
  auto wrong = settings();
  wrong.access_key = "Abcdefghijklmnopqrstuv13";
  // The 401 text carries the site's JSON body as is.
  const auto refused = get_rebuild_instructions(request, wrong);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error(),
      R"(Rebuild Assistant returned status 401 Unauthorized: {"error":"A valid x-rackward-key header is required."})");
  wrong.access_key = "";
  // An empty key gets the same refusal as a wrong one.
  EXPECT_EQ(get_rebuild_instructions(request, wrong).error(), refused.error());
}

TEST_F(RebuildAssistantTest, no_answer_and_a_time_out_cannot_reach_the_assistant) {
  auto closed = settings();
  {
    // The site's lifetime ends with this block, and the test then expects nothing to answer at its
    // address.
    MakerSite stopped{{access_key, "[]", "{}", "0.1.3", false}};
    ASSERT_TRUE(stopped.start());
    closed.site_url = stopped.base_url();
  }
  const auto unanswered = get_rebuild_instructions(request, closed);
  ASSERT_FALSE(unanswered.ok());
  EXPECT_TRUE(unanswered.error().starts_with("Could not reach Rebuild Assistant: ")) << unanswered.error();

  // The fourth field delays the answer by 2000 ms, far beyond the 200 ms limit below.
  site.answer(assistant_path, CannedAnswer{200, "{}", "application/json", std::chrono::milliseconds(2'000), {}});
  auto hurried = settings();
  hurried.time_limit = std::chrono::milliseconds(200);
  const auto late = get_rebuild_instructions(request, hurried);
  ASSERT_FALSE(late.ok());
  EXPECT_TRUE(late.error().starts_with("Could not reach Rebuild Assistant: ")) << late.error();
  // A time-out is also reported as "Could not reach", with the client's own wording after it.
  EXPECT_NE(late.error().find("timed out"), std::string::npos) << late.error();
}

}  // namespace
}  // namespace rackward
