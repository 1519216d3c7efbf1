// JSON strings as text.
#include "local_data/json_text.hpp"

#include <nlohmann/json.hpp>

namespace rackward {

void append_json_string(std::string& json, std::string_view text) {
  json += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rackward
