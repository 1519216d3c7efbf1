// record_start_time FILE PROGRAM [ARGUMENT...]: writes the wall-clock time in milliseconds since
// the epoch to FILE, then becomes PROGRAM. The window benchmark launches the window through it,
// so that the time counted from runs from the start of the very process that opens the window.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iomanip>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: record_start_time FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::ofstream(argv[1]) << std::fixed << std::setprecision(3) << std::chrono::duration<double, std::milli>(now).count()
                         << '\n';
  ::execv(argv[2], argv + 2);
  std::perror("record_start_time: cannot start the program");
  return 127;
}
