// The command thread's queue.
#include "platform/linux/webview_command_thread.hpp"

#include <utility>

namespace rackward {

CommandThread::CommandThread() : thread_([this] { run(); }) {}

CommandThread::~CommandThread() {
  std::deque<Task> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  wakeup_.notify_all();
  // The dropped tasks go before the wait, outside the lock, so that whatever they hold is released
  // while the running task may still take a long time.
  dropped.clear();
  thread_.join();
}

void CommandThread::post(Task task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wakeup_.notify_one();
}

void CommandThread::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wakeup_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace rackward
