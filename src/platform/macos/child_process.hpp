// Child processes started from an argument vector (never through a shell), found on PATH.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

struct ProcessOutput {
  bool succeeded;  // exited normally with status 0
  std::string standard_output;
  std::string standard_error;
  int exit_status = -1;  // the status it exited with; -1 when a signal ended it
};

// Runs program with arguments and standard input from /dev/null, waits for it to exit and
// collects both output streams. Fails with the system's description when it cannot be started.
Outcome<ProcessOutput> run_to_completion(const std::string& program, const std::vector<std::string>& arguments);

// The same with input as the child's standard input, for what must not appear among the arguments,
// where every user of the computer can read it. The input is small: at most one pipe's buffer.
Outcome<ProcessOutput> run_to_completion(const std::string& program, const std::vector<std::string>& arguments,
                                         std::string_view input);

// Starts program with the caller's own standard streams and returns as soon as it has started;
// the child is reaped in the background.
Outcome<Nothing> start_without_waiting(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace rackward
