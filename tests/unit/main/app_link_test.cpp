// Reading the rackward: links that the desktop hands the application.
#include "main/app_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rackward {
namespace {

// A token of the characters a signed session token has.
const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl-_";

struct Accepted {
  const char* name;
  std::string link;
  nlohmann::json event;
};

TEST(AppLinkTest, the_recovery_results_the_maker_site_forwards_become_the_page_event) {
  const Accepted cases[] = {
      {"a one-time code in the query",
       "rackward://reset-password?code=0b6d2f7e-3c55-4b1a-9d8e-5f1a2b3c4d5e",
       {{"action", "reset-password"}, {"code", "0b6d2f7e-3c55-4b1a-9d8e-5f1a2b3c4d5e"}}},
      {"a session in the fragment",
       "rackward://reset-password#access_token=" + token +
           "&expires_at=1767225600&expires_in=3600&refresh_token=r3fr35h&token_type=bearer&type=recovery",
       {{"action", "reset-password"},
        {"session",
         {{"access_token", token},
          {"refresh_token", "r3fr35h"},
          {"token_type", "bearer"},
          {"expires_in", 3600},
          {"expires_at", 1767225600}}}}},
      {"a session without its times, behind a slash, in capitals",
       "RACKWARD://Reset-Password/#access_token=" + token + "&refresh_token=r&type=recovery&token_type=Bearer",
       {{"action", "reset-password"},
        {"session", {{"access_token", token}, {"refresh_token", "r"}, {"token_type", "bearer"}}}}},
      {"the auth server's error, with spaces written either way",
       "rackward://reset-password#error=access_denied&error_code=otp_expired&error_description=Email+link%20is+invalid",
       {{"action", "reset-password"},
        {"failure", {{"error", "access_denied"}, {"code", "otp_expired"}, {"description", "Email link is invalid"}}}}},
      {"an error alone, in the query",
       "rackward://reset-password?error=server_error",
       {{"action", "reset-password"},
        {"failure", {{"error", "server_error"}, {"code", "server_error"}, {"description", ""}}}}},
      {"a parameter this version does not know, which is left out",
       "rackward://reset-password?code=abc&sb=",
       {{"action", "reset-password"}, {"code", "abc"}}},
  };
  for (const auto& entry : cases) {
    const auto read = read_app_link(entry.link);
    ASSERT_TRUE(read.ok()) << entry.name << ": " << read.error();
    EXPECT_EQ(read.value(), entry.event) << entry.name;
  }
}

struct Refused {
  const char* name;
  std::string link;
  const char* reason;
};

TEST(AppLinkTest, links_of_any_other_form_are_refused_with_a_reason_that_does_not_quote_them) {
  const std::string session = "access_token=" + token + "&refresh_token=r&type=recovery";
  const Refused cases[] = {
      {"another scheme", "https://reset-password#" + session, "it is not a rackward:// link"},
      {"the scheme without its slashes", "rackward:reset-password#" + session, "it is not a rackward:// link"},
      {"the window's own page", "rackward://app/index.html", "it asks for nothing this version does"},
      {"a user before the action", "rackward://someone@reset-password#" + session,
       "it asks for nothing this version does"},
      {"a port", "rackward://reset-password:80#" + session, "it asks for nothing this version does"},
      {"a longer path", "rackward://reset-password/more#" + session, "it asks for nothing this version does"},
      {"no result", "rackward://reset-password", "the link carries no recovery result"},
      {"a code and a session", "rackward://reset-password?code=abc#" + session,
       "the link carries more than one recovery result"},
      {"a session and an error", "rackward://reset-password#error=x&" + session,
       "the link carries more than one recovery result"},
      {"a session of another kind", "rackward://reset-password#access_token=" + token + "&refresh_token=r&type=signup",
       "the link's session is not a password recovery"},
      {"half a session", "rackward://reset-password#access_token=" + token + "&type=recovery",
       "the link's session is incomplete"},
      {"a token with other characters", "rackward://reset-password#access_token=a%3Cb&refresh_token=r&type=recovery",
       "the link's session is malformed"},
      {"a time that is no number", "rackward://reset-password#" + session + "&expires_in=soon",
       "the link's session is malformed"},
      {"another token type", "rackward://reset-password#" + session + "&token_type=mac",
       "the link's session is malformed"},
      {"a code with other characters", "rackward://reset-password?code=a.b", "the one-time code is malformed"},
      {"an error name with capitals", "rackward://reset-password#error=Denied", "the link's error is malformed"},
      {"a parameter twice", "rackward://reset-password?code=a#code=b", "a parameter appears twice"},
      {"a parameter without a value", "rackward://reset-password?code", "a parameter has no value"},
      {"an empty parameter", "rackward://reset-password?code=a&&x=1", "a parameter has no value"},
      {"a parameter named in capitals", "rackward://reset-password?Code=a",
       "a parameter's name is not one a link holds"},
      {"a broken escape", "rackward://reset-password?code=%zz", "a parameter's value is not plain text"},
      {"an escape cut short", "rackward://reset-password?code=a%4", "a parameter's value is not plain text"},
      {"an escaped line break", "rackward://reset-password#error=x&error_description=a%0Ab",
       "a parameter's value is not plain text"},
      {"an escaped byte beyond ASCII", "rackward://reset-password#error=x&error_description=%C3%A9",
       "a parameter's value is not plain text"},
      {"a space", "rackward://reset-password?code=a b", "it holds characters that a link cannot hold"},
      {"a byte beyond ASCII", "rackward://reset-password?code=\xc3\xa9", "it holds characters that a link cannot hold"},
      {"a control character", std::string("rackward://reset-password?code=a\x01", 33),
       "it holds characters that a link cannot hold"},
      {"too many parameters",
       "rackward://reset-password?code=a&a=1&b=1&c=1&d=1&e=1&f=1&g=1&h=1&i=1&j=1&k=1&l=1&m=1&n=1&o=1&p=1",
       "the link has too many parameters"},
      {"one byte too long", "rackward://reset-password?code=a&x=" + std::string(8192 - 35 + 1, 'x'),
       "it is longer than 8192 bytes"},
  };
  for (const auto& entry : cases) {
    const auto read = read_app_link(entry.link);
    ASSERT_FALSE(read.ok()) << entry.name;
    EXPECT_EQ(read.error(), std::string("cannot open the link: ") + entry.reason) << entry.name;
  }
}

TEST(AppLinkTest, a_link_of_the_longest_size_is_read) {
  const std::string link = "rackward://reset-password?code=a&x=" + std::string(8192 - 35, 'x');
  ASSERT_EQ(link.size(), app_link_size_limit);
  EXPECT_TRUE(read_app_link(link).ok());
}

TEST(AppLinkTest, only_the_rackward_scheme_counts_as_a_link_on_the_command_line) {
  EXPECT_TRUE(is_app_link("rackward://reset-password"));
  EXPECT_TRUE(is_app_link("Rackward:anything"));
  EXPECT_FALSE(is_app_link("rackward"));
  EXPECT_FALSE(is_app_link("--data-dir"));
  EXPECT_FALSE(is_app_link("https://rackward.app"));
}

}  // namespace
}  // namespace rackward
