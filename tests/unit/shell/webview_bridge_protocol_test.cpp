// Reading the injected script's messages.
#include "platform/linux/webview_bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

TEST(WebviewBridgeProtocolTest, an_invoke_keeps_the_argument_object_as_parsed) {
  const auto request =
      decode_bridge_request(R"({"service":"invoke","command":"reveal_in_finder","arguments":{"path":"/tmp/a b"}})");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request.value().service, BridgeRequest::Service::invoke);
  EXPECT_EQ(request.value().command, "reveal_in_finder");
  EXPECT_EQ(request.value().arguments, nlohmann::json({{"path", "/tmp/a b"}}));
}

TEST(WebviewBridgeProtocolTest, an_invoke_without_arguments_has_none_but_null_is_kept) {
  const auto without = decode_bridge_request(R"({"service":"invoke","command":"get_machine_identity"})");
  ASSERT_TRUE(without.ok());
  EXPECT_FALSE(without.value().arguments.has_value());
  const auto with_null = decode_bridge_request(R"({"service":"invoke","command":"scan_plugins","arguments":null})");
  ASSERT_TRUE(with_null.ok());
  EXPECT_EQ(with_null.value().arguments, nlohmann::json(nullptr));
}

TEST(WebviewBridgeProtocolTest, the_shell_services_are_recognised) {
  const auto version = decode_bridge_request(R"({"service":"appVersion"})");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version.value().service, BridgeRequest::Service::app_version);
  const auto site = decode_bridge_request(R"({"service":"siteUrl"})");
  ASSERT_TRUE(site.ok());
  EXPECT_EQ(site.value().service, BridgeRequest::Service::site_url);
  const auto cloud = decode_bridge_request(R"({"service":"cloudBackend"})");
  ASSERT_TRUE(cloud.ok());
  EXPECT_EQ(cloud.value().service, BridgeRequest::Service::cloud_backend);
  const auto events = decode_bridge_request(R"({"service":"nextEvent"})");
  ASSERT_TRUE(events.ok());
  EXPECT_EQ(events.value().service, BridgeRequest::Service::next_event);
  const auto link = decode_bridge_request(R"({"service":"openUrl","url":"https://example.com/a?b=c"})");
  ASSERT_TRUE(link.ok());
  EXPECT_EQ(link.value().service, BridgeRequest::Service::open_url);
  EXPECT_EQ(link.value().url, "https://example.com/a?b=c");
}

TEST(WebviewBridgeProtocolTest, malformed_messages_fail_with_a_text_naming_the_fault) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "rackward: the shell received a call it cannot read"},
      {"{", "rackward: the shell received a call it cannot read"},
      {R"(["invoke"])", "rackward: the shell received a call it cannot read"},
      {R"({"command":"scan_plugins"})", "rackward: the shell received a call without a service name"},
      {R"({"service":7})", "rackward: the shell received a call without a service name"},
      {R"({"service":"readFile"})", "rackward: the shell has no service named readFile"},
      {R"({"service":"invoke"})", "rackward: the invoke call needs a string `command`"},
      {R"({"service":"invoke","command":null})", "rackward: the invoke call needs a string `command`"},
      {R"({"service":"openUrl"})", "rackward: the openUrl call needs a string `url`"},
      {R"({"service":"openUrl","url":["https://a"]})", "rackward: the openUrl call needs a string `url`"},
      {R"({"service":"invoke","command":"scan_plugins","arguments":{"options":{"x":)" + std::string(100'000, '[') +
           std::string(100'000, ']') + "}}}",
       "rackward: the shell received a call it cannot read"},
  };
  for (const auto& [message, expected] : cases) {
    const auto request = decode_bridge_request(message);
    ASSERT_FALSE(request.ok()) << message;
    EXPECT_EQ(request.error(), expected) << message;
  }
}

TEST(WebviewBridgeProtocolTest, a_file_dialog_call_names_its_mode_its_kind_and_a_plain_file_name) {
  const auto save =
      decode_bridge_request(R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":"Studio A.csv"})");
  ASSERT_TRUE(save.ok()) << save.error();
  EXPECT_EQ(save.value().service, BridgeRequest::Service::choose_file);
  EXPECT_EQ(save.value().file_dialog.mode, FileDialogMode::save);
  EXPECT_EQ(save.value().file_dialog.kind, FileKind::csv);
  EXPECT_EQ(save.value().file_dialog.suggested_name, "Studio A.csv");
  const auto open = decode_bridge_request(R"({"service":"chooseFile","mode":"open","kind":"library"})");
  ASSERT_TRUE(open.ok()) << open.error();
  EXPECT_EQ(open.value().file_dialog.mode, FileDialogMode::open);
  EXPECT_EQ(open.value().file_dialog.kind, FileKind::library);
  EXPECT_EQ(open.value().file_dialog.suggested_name, "");

  const std::string name_fault =
      "rackward: the chooseFile call needs a `suggestedName` that is a file name of at most 255 bytes";
  const std::vector<std::pair<std::string, std::string>> refused{
      {R"({"service":"chooseFile","kind":"library"})",
       "rackward: the chooseFile call needs `mode` \"save\" or \"open\""},
      {R"({"service":"chooseFile","mode":"delete","kind":"library"})",
       "rackward: the chooseFile call needs `mode` \"save\" or \"open\""},
      {R"({"service":"chooseFile","mode":"save","kind":"sh"})",
       "rackward: the chooseFile call needs `kind` \"library\" or \"csv\""},
      {R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":3})",
       "rackward: the chooseFile call needs a string `suggestedName`"},
      {R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":"../../.bashrc"})", name_fault},
      {R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":".."})", name_fault},
      {R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":"a\u0000b"})", name_fault},
      {R"({"service":"chooseFile","mode":"save","kind":"csv","suggestedName":")" + std::string(256, 'a') + "\"}",
       name_fault},
  };
  for (const auto& [message, expected] : refused) {
    const auto request = decode_bridge_request(message);
    ASSERT_FALSE(request.ok()) << message;
    EXPECT_EQ(request.error(), expected) << message;
  }
}

TEST(WebviewBridgeProtocolTest, string_answers_are_quoted_and_escaped_json) {
  EXPECT_EQ(json_text_of_string("0.1.3"), R"("0.1.3")");
  EXPECT_EQ(json_text_of_string("say \"hi\"\n"), R"("say \"hi\"\n")");
}

TEST(WebviewBridgeProtocolTest, the_cloud_backend_answer_names_the_address_and_the_publishable_key) {
  EXPECT_EQ(json_text_of_cloud_backend("http://127.0.0.1:54321", "sb_publishable_abc"),
            R"({"publishableKey":"sb_publishable_abc","url":"http://127.0.0.1:54321"})");
  EXPECT_EQ(json_text_of_cloud_backend("", ""), R"({"publishableKey":"","url":""})");
}

}  // namespace
}  // namespace rackward
