// The interface model's readers of values of unknown shape, in C++: what counts as a given value,
// a value as text, a list of texts, and the white space that the model trims. The command line
// builds and reads scans with these so that it takes them exactly as the window does.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// A value that counts as given: not missing, null, an empty text, 0 or false. nullptr is missing.
bool is_present(const nlohmann::json* value);

// A text as it stands, a number or truth value as the interface writes it; anything else is empty.
std::string text_of(const nlohmann::json* value);

// The member of an object, or nullptr when it is missing or the value is no object.
const nlohmann::json* member_of(const nlohmann::json& object, std::string_view name);

// The first of the named members that is present, as text; empty when none is.
std::string first_text(const nlohmann::json& object, std::initializer_list<std::string_view> names);

// The texts of a list; other elements are left out, and anything but a list gives none.
std::vector<std::string> text_list(const nlohmann::json* value);

// A number, or nothing.
std::optional<double> number_of(const nlohmann::json* value);

// A number as the interface writes it in JSON: a whole number without a fraction.
nlohmann::ordered_json json_number(double number);

// The white space of the interface's trim and of `\s` in its patterns (Unicode spaces, line
// ends and the byte order mark).
bool is_model_whitespace(char32_t character);
// Both ends trimmed of that white space.
std::string_view trim_model_whitespace(std::string_view text);
// The length in bytes of the white-space character at index, or 0 when there is none.
std::size_t model_whitespace_length(std::string_view text, std::size_t index);

}  // namespace rackward
