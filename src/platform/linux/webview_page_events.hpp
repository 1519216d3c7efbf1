// PageEvents: what the window has to tell its page (a link the desktop opened), kept until the
// page asks. The page keeps one call waiting for the next event; an event that finds it answers
// it, others wait in order, the oldest dropped beyond a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace rackward {

class PageEvents {
 public:
  static constexpr std::size_t most_kept = 8;

  // An answer for one of the page's calls: the JSON text of an event, or "null" for a call that
  // another took the place of.
  struct Answer {
    std::uint64_t call;
    std::string json;
  };

  // Adds an event; answers the waiting call with it, if there is one.
  std::optional<Answer> add(std::string event_json);
  // The page's call for the next event: answered at once when an event is kept. A call that was
  // already waiting (made by a page that has since been reloaded) is answered with null.
  std::vector<Answer> wait(std::uint64_t call);

 private:
  std::deque<std::string> kept_;
  std::optional<std::uint64_t> waiting_;
};

}  // namespace rackward
