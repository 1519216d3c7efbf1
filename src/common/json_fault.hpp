// The JSON reader's description of a fault, as error texts quote it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace rackward {

// The reader's message without its exception identifier ("[json.exception.parse_error.101] ").
inline std::string json_fault_description(const nlohmann::json::exception& fault) {
  std::string message = fault.what();
  if (message.starts_with('[')) {
    const auto end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

}  // namespace rackward
