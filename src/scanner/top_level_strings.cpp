// A SAX handler of the JSON library that keeps the wanted top-level members and checks the rest.
#include "scanner/top_level_strings.hpp"

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>

namespace rackward {
namespace {

using Json = nlohmann::json;

class TopLevelMembers final : public nlohmann::json_sax<Json> {
 public:
  explicit TopLevelMembers(std::span<const std::string_view> keys) : keys_(keys), values_(keys.size()) {}

  [[nodiscard]] bool top_level_is_object() const { return top_level_is_object_; }
  std::vector<std::optional<std::string>>& values() { return values_; }

  bool null() override { return take_other(); }
  bool boolean(bool /*value*/) override { return take_other(); }
  bool number_integer(number_integer_t /*value*/) override { return take_other(); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return take_other(); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return take_other(); }
  bool binary(binary_t& /*value*/) override { return take_other(); }
  bool string(string_t& value) override {
    if (depth_ == 1 && member_ < values_.size()) values_[member_] = std::move(value);
    return true;
  }
  bool start_object(std::size_t /*size*/) override {
    if (depth_ == 0) top_level_is_object_ = true;
    return open();
  }
  bool start_array(std::size_t /*size*/) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      member_ = static_cast<std::size_t>(std::find(keys_.begin(), keys_.end(), name) - keys_.begin());
    }
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  // A value that is not a string replaces an earlier string member of the same name.
  bool take_other() {
    if (depth_ == 1 && member_ < values_.size()) values_[member_].reset();
    return true;
  }
  bool open() {
    take_other();
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::span<const std::string_view> keys_;
  std::vector<std::optional<std::string>> values_;
  std::size_t depth_ = 0;
  std::size_t member_ = 0;  // the wanted key of the member being read; keys_.size() for another
  bool top_level_is_object_ = false;
};

}  // namespace

std::optional<std::vector<std::optional<std::string>>> top_level_string_members(
    std::string_view text, std::span<const std::string_view> keys) {
  TopLevelMembers members(keys);
  if (!Json::sax_parse(text, &members) || !members.top_level_is_object()) return std::nullopt;
  return std::move(members.values());
}

}  // namespace rackward
