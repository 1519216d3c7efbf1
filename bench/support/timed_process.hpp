// Runs a program as a child process and measures it: the wall time from just before the start to
// its end, and the processor time it used, which tells a slow program from a busy machine.
#pragma once

#include <string>
#include <vector>

namespace rackward::bench {

struct TimedRun {
  double wall_seconds = 0;
  double processor_seconds = 0;  // user and system time of the child
  int exit_status = -1;          // -1 when it did not exit normally
  std::string output;            // its standard output
};

// arguments[0] is the program's path; standard error is passed through.
TimedRun run_timed(const std::vector<std::string>& arguments);

// The median of values (the mean of the two middle ones for an even count); values is not empty.
double median(std::vector<double> values);

}  // namespace rackward::bench
