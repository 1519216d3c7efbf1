// How long `rackward invoke get_machine_identity` takes as a whole process, from its start to its
// end: the cost of starting the executable for a command from the terminal. Prints the figures;
// asserts nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "support/timed_process.hpp"

namespace {

constexpr int runs = 21;
constexpr double goal_milliseconds = 30;

}  // namespace

int main() {
  const std::vector<std::string> invoke{RACKWARD_EXECUTABLE, "invoke", "get_machine_identity"};
  const std::vector<std::string> baseline{"/bin/true"};
  rackward::bench::run_timed(invoke);  // fills the page cache with the executable and its libraries
  std::vector<double> wall;
  std::vector<double> processor;
  std::vector<double> baseline_wall;
  for (int run = 0; run < runs; ++run) {
    const auto timed = rackward::bench::run_timed(invoke);
    wall.push_back(timed.wall_seconds * 1000);
    processor.push_back(timed.processor_seconds * 1000);
    baseline_wall.push_back(rackward::bench::run_timed(baseline).wall_seconds * 1000);
  }
  std::printf("rackward invoke get_machine_identity (median of %d):\n", runs);
  std::printf("  whole process: %6.1f ms  (processor %5.1f ms; goal under %.0f ms)\n", rackward::bench::median(wall),
              rackward::bench::median(processor), goal_milliseconds);
  std::printf("  /bin/true:     %6.1f ms  (the cost of starting any process on this machine now)\n",
              rackward::bench::median(baseline_wall));
  return 0;
}
