// Strict extraction of command arguments.
#include "main/argument_reader.hpp"

#include <limits>

namespace rackward {

// arguments_ is not owned, and the JSON it points to must outlive the reader.
ArgumentReader::ArgumentReader(std::string_view command, const nlohmann::json* arguments)
    : command_(command), arguments_(arguments) {}

// Only the first rejection is kept, so the message names the first bad argument.
void ArgumentReader::reject(std::string_view name, std::string_view detail) {
  if (rejected()) return;
  rejection_ = "invalid argument `" + std::string(name) + "` for command `" + command_ + "`: " + std::string(detail);
}

const nlohmann::json* ArgumentReader::member(std::string_view name, bool required) {
  // Once rejected, every lookup answers null, so later reads return nullopt without piling up
  // messages.
  if (rejected()) return nullptr;
  // Null or missing arguments reject only a required name; an optional one is simply absent.
  if (arguments_ == nullptr || arguments_->is_null()) {
    if (required) reject(name, "missing required argument");
    return nullptr;
  }
  if (!arguments_->is_object()) {
    // Non-object arguments reject every lookup, required or optional.
    rejection_ = "invalid arguments for command `" + command_ + "`: expected a JSON object";
    return nullptr;
  }
  const auto found = arguments_->find(name);
  if (found == arguments_->end()) {
    if (required) reject(name, "missing required argument");
    return nullptr;
  }
  return &*found;
}

std::optional<std::string> ArgumentReader::string(std::string_view name) {
  const auto* value = member(name, true);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    reject(name, "expected a string, found " + std::string(value->type_name()));
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> ArgumentReader::string_list(std::string_view name) {
  return string_list(name, std::numeric_limits<std::size_t>::max());
}

// The size is checked before any element is copied. The first non-string element rejects the whole
// list.
std::optional<std::vector<std::string>> ArgumentReader::string_list(std::string_view name, std::size_t most_elements) {
  const auto* value = member(name, true);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) {
    reject(name, "expected an array of strings, found " + std::string(value->type_name()));
    return std::nullopt;
  }
  if (value->size() > most_elements) {
    reject(name, "more than " + std::to_string(most_elements) + " elements");
    return std::nullopt;
  }
  std::vector<std::string> list;
  list.reserve(value->size());
  for (const auto& item : *value) {
    if (!item.is_string()) {
      reject(name, "expected an array of strings, found an element of type " + std::string(item.type_name()));
      return std::nullopt;
    }
    list.push_back(item.get<std::string>());
  }
  return list;
}

std::optional<std::string> ArgumentReader::path(std::string_view name) {
  auto value = string(name);
  // A nullopt from string passes through with its rejection already set.
  if (value && value->find('\0') != std::string::npos) {
    reject(name, "a path must not contain a NUL character");
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<std::string>> ArgumentReader::path_list(std::string_view name) {
  auto list = string_list(name);
  if (!list) return list;
  for (std::size_t index = 0; index < list->size(); ++index) {
    if ((*list)[index].find('\0') == std::string::npos) continue;
    // Element numbers in the message count from 0.
    reject(name, "element " + std::to_string(index) + " is a path with a NUL character");
    return std::nullopt;
  }
  return list;
}

std::optional<std::map<std::string, std::string>> ArgumentReader::string_map(std::string_view name,
                                                                             std::size_t most_members,
                                                                             std::size_t longest_text) {
  const auto* value = member(name, true);
  if (value == nullptr) return std::nullopt;
  if (!value->is_object()) {
    reject(name, "expected an object of strings, found " + std::string(value->type_name()));
    return std::nullopt;
  }
  if (value->size() > most_members) {
    reject(name, "more than " + std::to_string(most_members) + " members");
    return std::nullopt;
  }
  std::map<std::string, std::string> map;
  for (const auto& [key, item] : value->items()) {
    if (!item.is_string()) {
      reject(name, "expected an object of strings, found a member of type " + std::string(item.type_name()));
      return std::nullopt;
    }
    const auto& text = item.get_ref<const std::string&>();
    // Keys and values share the same byte limit.
    if (text.size() > longest_text || key.size() > longest_text) {
      reject(name, "a member is longer than " + std::to_string(longest_text) + " bytes");
      return std::nullopt;
    }
    // A JSON object holds each key once, so emplace never meets a duplicate.
    map.emplace(key, text);
  }
  return map;
}

// Answers a present value of any JSON type, including null.
const nlohmann::json* ArgumentReader::required_value(std::string_view name) {
  return member(name, true);
}

// A present null counts as absent.
const nlohmann::json* ArgumentReader::optional_member(std::string_view name) {
  const auto* value = member(name, false);
  return value == nullptr || value->is_null() ? nullptr : value;
}

std::optional<nlohmann::json> ArgumentReader::optional_value(std::string_view name) {
  const auto* value = member(name, false);
  // The check follows the lookup because member may have just rejected non-object arguments.
  // nullopt means rejected, while JSON null means absent.
  if (rejected()) return std::nullopt;
  return value == nullptr ? nlohmann::json(nullptr) : *value;
}

}  // namespace rackward
