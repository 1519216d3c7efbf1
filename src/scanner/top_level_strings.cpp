// A SAX handler of the JSON library that keeps the wanted members and checks the rest.
#include "scanner/top_level_strings.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace rackward {
namespace {

using Json = nlohmann::json;

class WantedMembers final : public nlohmann::json_sax<Json> {
 public:
  explicit WantedMembers(std::span<const MemberPath> paths) : paths_(paths), values_(paths.size()) {}

  [[nodiscard]] bool top_level_is_object() const { return top_level_is_object_; }
  std::vector<std::optional<std::string>>& values() { return values_; }

  bool null() override { return take_other(); }
  bool boolean(bool /*value*/) override { return take_other(); }
  bool number_integer(number_integer_t /*value*/) override { return take_other(); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return take_other(); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return take_other(); }
  bool binary(binary_t& /*value*/) override { return take_other(); }
  bool string(string_t& value) override {
    if (const auto member = current_member()) values_[*member] = std::move(value);
    if (depth_ == 1) forget_members_within(top_level_key_);
    return true;
  }
  bool start_object(std::size_t /*size*/) override {
    if (depth_ == 0) top_level_is_object_ = true;
    const bool enclosing = depth_ == 1 && forget_members_within(top_level_key_);
    take_other();
    ++depth_;
    if (enclosing) within_ = top_level_key_;
    return true;
  }
  bool start_array(std::size_t /*size*/) override {
    take_other();
    ++depth_;
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      top_level_key_ = std::move(name);
      member_ = find_path(std::nullopt, top_level_key_);
      member_depth_ = 1;
    } else if (depth_ == 2 && within_) {
      member_ = find_path(within_, name);
      member_depth_ = 2;
    }
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  [[nodiscard]] std::size_t find_path(const std::optional<std::string>& within, std::string_view key) const {
    for (std::size_t index = 0; index < paths_.size(); ++index) {
      const auto& path = paths_[index];
      if (path.key == key && path.within.has_value() == within.has_value() && (!within || *path.within == *within)) {
        return index;
      }
    }
    return paths_.size();
  }
  // The wanted path whose value comes next, if any.
  [[nodiscard]] std::optional<std::size_t> current_member() const {
    if (depth_ != member_depth_ || member_ >= paths_.size()) return std::nullopt;
    return member_;
  }
  // A new value of a top-level member replaces whatever an earlier member of that name held,
  // the members within it included. Answers whether any wanted path lies within that name.
  bool forget_members_within(std::string_view name) {
    bool wanted = false;
    for (std::size_t index = 0; index < paths_.size(); ++index) {
      if (paths_[index].within && *paths_[index].within == name) {
        values_[index].reset();
        wanted = true;
      }
    }
    return wanted;
  }
  // A value that is not a string replaces an earlier string member of the same name.
  bool take_other() {
    if (const auto member = current_member()) values_[*member].reset();
    if (depth_ == 1) forget_members_within(top_level_key_);
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ <= 1) within_.reset();
    return true;
  }

  std::span<const MemberPath> paths_;
  std::vector<std::optional<std::string>> values_;
  std::size_t depth_ = 0;
  std::string top_level_key_;
  std::optional<std::string> within_;  // the wanted top-level member whose object is being read
  std::size_t member_ = 0;             // the path of the member being read, paths_.size() for none
  std::size_t member_depth_ = 0;       // the depth at which that member lies
  bool top_level_is_object_ = false;
};

}  // namespace

std::optional<std::vector<std::optional<std::string>>> string_members(std::string_view text,
                                                                      std::span<const MemberPath> paths) {
  WantedMembers members(paths);
  if (!Json::sax_parse(text, &members) || !members.top_level_is_object()) return std::nullopt;
  return std::move(members.values());
}

}  // namespace rackward
