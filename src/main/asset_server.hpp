// Finds the embedded asset for a request path (with the fallbacks to ".html", "/index.html" and
// "index.html") and names its media type.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "main/embedded_assets.hpp"
#include "platform/asset_response.hpp"

namespace rackward {

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path);
std::string media_type_for(std::string_view path);
std::optional<std::string> inflate_asset(const EmbeddedAsset& asset);
std::optional<AssetResponse> serve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path);

}  // namespace rackward
