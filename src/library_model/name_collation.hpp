// NameCollator: the locale-aware order in which the window sorts plug-in and vendor names (its
// default collator), so that a library built or compared on the command line comes in the order
// the window gives it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace rackward {

class NameCollator {
 public:
  // locale such as "en-US"; empty for the user's own, as the window takes it from the environment.
  explicit NameCollator(std::string_view locale = {});
  NameCollator(const NameCollator&) = delete;
  NameCollator& operator=(const NameCollator&) = delete;
  ~NameCollator();

  // Below zero, zero or above zero, as left sorts before, with or after right.
  [[nodiscard]] int compare(std::string_view left, std::string_view right) const;

 private:
  UCollator* collator_ = nullptr;
};

}  // namespace rackward
