// Outcome<T>: the value of an operation that can fail with one human-readable error text.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace rackward {

struct Failure {
  std::string message;
};

// Operations that succeed without a value answer with Outcome<Nothing>.
struct Nothing {};

template <typename T>
class Outcome {
 public:
  // Implicit on purpose, so that a function returns its value or a Failure as it is.
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  static Outcome failure(std::string message) { return Outcome(Failure{std::move(message)}); }

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  [[nodiscard]] const T& value() const& { return std::get<T>(state_); }
  [[nodiscard]] T&& value() && { return std::get<T>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace rackward
