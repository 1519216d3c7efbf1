// Hands the window's events to the page's waiting call.
#include "platform/linux/webview_page_events.hpp"

#include <utility>

namespace rackward {

std::optional<PageEvents::Answer> PageEvents::add(std::string event_json) {
  if (waiting_) {
    const auto call = *waiting_;
    waiting_.reset();
    return Answer{call, std::move(event_json)};
  }
  kept_.push_back(std::move(event_json));
  if (kept_.size() > most_kept) kept_.pop_front();
  return std::nullopt;
}

std::vector<PageEvents::Answer> PageEvents::wait(std::uint64_t call) {
  std::vector<Answer> answers;
  if (waiting_) answers.push_back({*waiting_, "null"});
  waiting_.reset();
  if (kept_.empty()) {
    waiting_ = call;
  } else {
    answers.push_back({call, std::move(kept_.front())});
    kept_.pop_front();
  }
  return answers;
}

}  // namespace rackward
