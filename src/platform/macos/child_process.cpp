// posix_spawnp with pipes for the captured streams; both pipes are drained together so that a
// child writing much to one of them never blocks on the other.
#include "platform/macos/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "common/file_descriptor.hpp"

extern char** environ;

namespace rackward {
namespace {

std::string system_description(int error_number) {
  return std::generic_category().message(error_number);
}

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// Both ends are close-on-exec from the start where the system allows it, so that a process that
// another thread starts meanwhile cannot hold a write end open and keep the drain waiting.
int make_pipe(Pipe& pipe) {
  std::array<int, 2> ends{};
#if defined(__linux__)
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return errno;
#else
  if (::pipe(ends.data()) != 0) return errno;
  for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
#endif
  pipe.read_end.reset(ends[0]);
  pipe.write_end.reset(ends[1]);
  return 0;
}

class SpawnFileActions {
 public:
  SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// Starts the child; answers its process id or the error number of the failure.
int spawn(const std::string& program, const std::vector<std::string>& arguments,
          const posix_spawn_file_actions_t* file_actions, pid_t& child) {
  std::vector<std::string> argument_texts;
  argument_texts.reserve(arguments.size() + 1);
  argument_texts.push_back(program);
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(argument_texts.size() + 1);
  for (auto& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return ::posix_spawnp(&child, program.c_str(), file_actions, nullptr, argv.data(), environ);
}

int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  return status;
}

void drain(Pipe& output, Pipe& error, std::string& output_text, std::string& error_text) {
  std::array<pollfd, 2> streams{{{output.read_end.get(), POLLIN, 0}, {error.read_end.get(), POLLIN, 0}}};
  std::array<std::string*, 2> texts{&output_text, &error_text};
  std::array<char, 65536> buffer{};
  int open_streams = 2;
  while (open_streams > 0) {
    if (::poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t index = 0; index < streams.size(); ++index) {
      if (streams[index].fd < 0 || streams[index].revents == 0) continue;
      const ssize_t count = ::read(streams[index].fd, buffer.data(), buffer.size());
      if (count > 0) {
        texts[index]->append(buffer.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        streams[index].fd = -1;
        --open_streams;
      }
    }
  }
}

// Well below what a pipe holds on Linux and macOS, so writing it never waits for the child.
constexpr std::size_t largest_input = 4096;

Outcome<ProcessOutput> run_with_standard_input(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::optional<std::string_view>& input) {
  Pipe output;
  Pipe error;
  Pipe standard_input;
  if (const int failure = make_pipe(output); failure != 0)
    return Outcome<ProcessOutput>::failure(system_description(failure));
  if (const int failure = make_pipe(error); failure != 0)
    return Outcome<ProcessOutput>::failure(system_description(failure));
  if (input) {
    if (input->size() > largest_input) return Outcome<ProcessOutput>::failure("the input is too long for a pipe");
    if (const int failure = make_pipe(standard_input); failure != 0)
      return Outcome<ProcessOutput>::failure(system_description(failure));
  }

  SpawnFileActions file_actions;
  if (input) {
    ::posix_spawn_file_actions_adddup2(file_actions.get(), standard_input.read_end.get(), STDIN_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(file_actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  ::posix_spawn_file_actions_adddup2(file_actions.get(), output.write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(file_actions.get(), error.write_end.get(), STDERR_FILENO);

  pid_t child = 0;
  if (const int failure = spawn(program, arguments, file_actions.get(), child); failure != 0) {
    return Outcome<ProcessOutput>::failure(system_description(failure));
  }
  output.write_end.close();
  error.write_end.close();
  if (input) {
    // Fits in the pipe's buffer, so this never waits for the child to read.
    standard_input.read_end.close();
    std::string_view rest = *input;
    while (!rest.empty()) {
      const ssize_t count = ::write(standard_input.write_end.get(), rest.data(), rest.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
    standard_input.write_end.close();
  }

  ProcessOutput result{false, {}, {}, -1};
  drain(output, error, result.standard_output, result.standard_error);
  const int status = wait_for(child);
  if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.succeeded = result.exit_status == 0;
  return result;
}

}  // namespace

Outcome<ProcessOutput> run_to_completion(const std::string& program, const std::vector<std::string>& arguments) {
  return run_with_standard_input(program, arguments, std::nullopt);
}

Outcome<ProcessOutput> run_to_completion(const std::string& program, const std::vector<std::string>& arguments,
                                         std::string_view input) {
  return run_with_standard_input(program, arguments, input);
}

Outcome<Nothing> start_without_waiting(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t child = 0;
  if (const int failure = spawn(program, arguments, nullptr, child); failure != 0) {
    return Outcome<Nothing>::failure(system_description(failure));
  }
  std::thread([child] { wait_for(child); }).detach();
  return Nothing{};
}

}  // namespace rackward
