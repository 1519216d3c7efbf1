// JSON as the VST3 SDK writes module information: a comma may follow the last element of an array
// or the last member of an object, which the SDK's own reader accepts and a strict parser refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rackward {

// The text without the commas that end an array or an object ([1, 2,] and {"a": 1,}), or none
// when it holds no such comma. Nothing else is relaxed: a comma after an opening bracket, a colon
// or another comma stays, and the parser refuses it.
std::optional<std::string> without_trailing_commas(std::string_view text);

}  // namespace rackward
