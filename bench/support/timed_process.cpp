// Child processes through posix_spawn, their output read through a pipe while they run.
#include "support/timed_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

// The parent's environment, handed on to each child unchanged.
extern char** environ;

namespace rackward::bench {

TimedRun run_timed(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  // Both ends are close-on-exec so that the child inherits neither; the dup2 onto standard output
  // makes a new descriptor without that flag, so only that copy survives into the child.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  TimedRun run;
  // Taken before the spawn, so the wall time includes starting the process.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  // Reading until end of file works only because the parent's write end is closed right after
  // spawning. Draining the pipe before waiting keeps a child with much output from blocking on a
  // full pipe.
  char buffer[65536];
  for (;;) {
    const auto count = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  // wait4 also returns the child's resource usage; it is retried when a signal interrupts it.
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  run.processor_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto middle = values.size() / 2;
  // For five values, middle is 2 and values[2] is taken; for four, middle is 2 and the mean of
  // values[1] and values[2] is taken.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace rackward::bench
