// The command thread runs calls one at a time in arrival order and stops cleanly.
#include "platform/linux/webview_command_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rackward {
namespace {

TEST(WebviewCommandThreadTest, tasks_run_one_at_a_time_in_the_order_they_were_posted) {
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::promise<void> all_done;
  {
    CommandThread thread;
    for (int index = 0; index < 20; ++index) {
      thread.post([&, index] {
        if (running.fetch_add(1) != 0) overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
          const std::lock_guard lock(mutex);
          order.push_back(index);
        }
        running.fetch_sub(1);
        if (index == 19) all_done.set_value();
      });
    }
    all_done.get_future().wait();
  }
  std::vector<int> expected(20);
  for (int index = 0; index < 20; ++index) expected[static_cast<std::size_t>(index)] = index;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
}

TEST(WebviewCommandThreadTest, stopping_drops_the_queued_tasks_and_waits_for_the_running_one) {
  std::promise<void> started;
  std::promise<void> queued_task_released;
  auto queue_dropped = queued_task_released.get_future();
  std::atomic<bool> saw_the_queue_dropped{false};
  std::atomic<bool> first_finished{false};
  std::atomic<bool> second_ran{false};
  {
    CommandThread thread;
    thread.post([&] {
      started.set_value();
      // Runs on until the stop has dropped the queue, so the stop certainly comes while it runs;
      // the bound only keeps a faulty queue from hanging the test.
      saw_the_queue_dropped = queue_dropped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      first_finished = true;
    });
    // Fulfils the promise when the last copy of the queued task goes, whether dropped or run.
    const std::shared_ptr<void> release_signal(nullptr, [&](void*) { queued_task_released.set_value(); });
    thread.post([&second_ran, release_signal] { second_ran = true; });
    started.get_future().wait();
  }
  EXPECT_TRUE(saw_the_queue_dropped);
  EXPECT_TRUE(first_finished);
  EXPECT_FALSE(second_ran);
}

}  // namespace
}  // namespace rackward
