// The window's events on their way to the page's waiting call.
#include "platform/linux/webview_page_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

using Answers = std::vector<std::pair<std::uint64_t, std::string>>;

Answers answers_of(const std::vector<PageEvents::Answer>& answers) {
  Answers plain;
  for (const auto& answer : answers) plain.emplace_back(answer.call, answer.json);
  return plain;
}

TEST(PageEventsTest, events_before_the_page_asks_wait_in_order_and_answer_its_calls_one_by_one) {
  PageEvents events;
  EXPECT_FALSE(events.add("1").has_value());
  EXPECT_FALSE(events.add("2").has_value());
  EXPECT_EQ(answers_of(events.wait(10)), (Answers{{10, "1"}}));
  EXPECT_EQ(answers_of(events.wait(11)), (Answers{{11, "2"}}));
  EXPECT_EQ(answers_of(events.wait(12)), Answers{});
  const auto delivered = events.add("3");
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(std::make_pair(delivered->call, delivered->json), std::make_pair(std::uint64_t{12}, std::string("3")));
  EXPECT_FALSE(events.add("4").has_value());
}

TEST(PageEventsTest, a_new_call_takes_the_place_of_one_left_by_a_reloaded_page) {
  PageEvents events;
  EXPECT_EQ(answers_of(events.wait(1)), Answers{});
  EXPECT_EQ(answers_of(events.wait(2)), (Answers{{1, "null"}}));
  const auto delivered = events.add("link");
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(delivered->call, 2U);
}

TEST(PageEventsTest, beyond_the_bound_the_oldest_events_are_dropped) {
  PageEvents events;
  for (int event = 1; event <= static_cast<int>(PageEvents::most_kept) + 2; ++event) events.add(std::to_string(event));
  EXPECT_EQ(answers_of(events.wait(1)), (Answers{{1, "3"}}));
}

}  // namespace
}  // namespace rackward
