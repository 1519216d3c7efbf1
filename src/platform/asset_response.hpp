// AssetResponse: what the window shell answers for one address of the app's own scheme.
#pragma once

#include <string>

namespace rackward {

struct AssetResponse {
  std::string body;
  std::string media_type;  // with "; charset=utf-8" for text types
};

}  // namespace rackward
