// A process that writes to the local data as the window does, for the tests that kill it at random
// moments or run two of it at once. It reports each change on standard output only once the store
// has answered that it is saved.
//   local_data_writer loop DIR PREFIX         writes without end: "remove ID" before a change that
//                                             removes that scan, "saved ID" after each change
//   local_data_writer write DIR PREFIX COUNT  writes COUNT scans, one change each, and ends
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <iostream>
#include <string>

#include "local_data/scan_history.hpp"
#include "local_data/stored_notes.hpp"
#include "scan_record_texts.hpp"

namespace {

using namespace rackward;

// Varied sizes, so that a kill meets small and large transactions and the log's checkpoints.
std::size_t plugins_of(int index) {
  return static_cast<std::size_t>(index * 37 % 300 + 1);
}

void report(const std::string& line) {
  const auto text = line + "\n";
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(5);
}

bool save(LocalDataStore& store, const std::string& id, int index, std::vector<std::string> remove) {
  auto scan = read_scan_record(test_support::scan_record_text(id, plugins_of(index)));
  if (!scan.ok()) return false;
  auto saved = change_scan_history(store, {std::move(remove), {std::move(scan).value()}, std::nullopt, id});
  if (!saved.ok()) {
    std::cerr << saved.error() << std::endl;
    return false;
  }
  auto noted = change_notes(
      store, {{{"note:" + id, StoredNoteEntry::Form::text, "rk1:" + id + "+/="}}, {}, {{"note:" + id, id}}});
  if (!noted.ok()) std::cerr << noted.error() << std::endl;
  return noted.ok();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3) return 2;
  LocalDataStore store(std::filesystem::path(arguments[1]), LocalDataAccess::read_write);
  const auto& prefix = arguments[2];
  if (arguments[0] == "write" && arguments.size() == 4) {
    const int count = std::stoi(arguments[3]);
    for (int index = 0; index < count; ++index) {
      if (!save(store, prefix + "-" + std::to_string(index), index, {})) return 1;
    }
    return 0;
  }
  if (arguments[0] != "loop") return 2;
  std::deque<std::string> kept;
  for (int index = 0;; ++index) {
    const auto id = prefix + "-" + std::to_string(index);
    std::vector<std::string> remove;
    if (kept.size() >= 8) {
      remove.push_back(kept.front());
      kept.pop_front();
      report("remove " + remove.back());
    }
    if (!save(store, id, index, remove)) return 1;
    kept.push_back(id);
    report("saved " + id);
  }
}
