// DispatchResult: what one command call answers, whichever transport carried it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "common/outcome.hpp"

namespace rackward {

struct DispatchResult {
  enum class Status {
    resolved,  // the command ran and answered with value
    failed,    // the command ran and failed with message
    rejected,  // the call never reached the command; message says why
  };
  Status status;
  // Ordered so that a result whose members have a fixed order (the rebuild plan) keeps it.
  nlohmann::ordered_json value;
  // The answer already written as JSON text by the command, which then leaves value null: a scan's
  // thousands of records are cheaper to write than to build as a tree and print.
  std::string value_text;
  std::string message;

  static DispatchResult resolved_with(nlohmann::json value) {
    return {Status::resolved, nlohmann::ordered_json(std::move(value)), {}, {}};
  }
  static DispatchResult resolved_with_ordered(nlohmann::ordered_json value) {
    return {Status::resolved, std::move(value), {}, {}};
  }
  static DispatchResult resolved_with_text(std::string json_text) {
    return {Status::resolved, nullptr, std::move(json_text), {}};
  }
  static DispatchResult failed_with(std::string message) { return {Status::failed, nullptr, {}, std::move(message)}; }
  static DispatchResult rejected_with(std::string message) {
    return {Status::rejected, nullptr, {}, std::move(message)};
  }

  // The resolved answer as compact JSON text.
  [[nodiscard]] std::string value_json() const& { return value_text.empty() ? value.dump() : value_text; }
  // The same, taking the text already written instead of copying it: a history answer runs to tens
  // of megabytes.
  [[nodiscard]] std::string value_json() && { return value_text.empty() ? value.dump() : std::move(value_text); }
};

// Turns a command's own outcome into the answer the page receives.
inline DispatchResult answer(const Outcome<Nothing>& outcome) {
  return outcome.ok() ? DispatchResult::resolved_with(nullptr) : DispatchResult::failed_with(outcome.error());
}

template <typename T>
DispatchResult answer(const Outcome<T>& outcome) {
  return outcome.ok() ? DispatchResult::resolved_with(nlohmann::json(outcome.value()))
                      : DispatchResult::failed_with(outcome.error());
}

}  // namespace rackward
