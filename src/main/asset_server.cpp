// Serves embedded assets: lookup with fallbacks, media types and inflation.
#include "main/asset_server.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

// Searches in order for a path that matches exactly, case included. The first asset with that path
// wins, and nullptr means no asset matched.
const EmbeddedAsset* exact(std::span<const EmbeddedAsset> assets, std::string_view path) {
  const auto found =
      std::find_if(assets.begin(), assets.end(), [&](const EmbeddedAsset& asset) { return asset.path == path; });
  return found == assets.end() ? nullptr : &*found;
}

std::string strip_query(std::string_view path) {
  // Cuts at the first '?' or '#', whichever comes first, then adds a leading slash when there is
  // none. "docs?x=1#top" becomes "/docs", and an empty request becomes "/".
  const auto end = path.find_first_of("?#");
  std::string result(path.substr(0, end));
  if (result.empty() || result.front() != '/') result.insert(result.begin(), '/');
  return result;
}

}  // namespace

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  auto path = strip_query(request_path);
  // strip_query gives at least "/", so back() always has a character to read. "/docs/" becomes
  // "/docs/index.html".
  if (path.back() == '/') path += "index.html";
  // For "/docs" the candidates are "/docs", "/docs.html", "/docs/index.html" and then
  // "/index.html". Any path without an asset of its own is therefore answered with the root page,
  // when the assets include one.
  for (const auto& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const auto* asset = exact(assets, candidate)) return asset;
  }
  return nullptr;
}

std::string media_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
  }};
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // The dot counts only when it comes after the last slash. "/fonts/A.WOFF2" gives ".woff2" after
  // lowercasing. "/v1.2/readme" has no extension and falls through to application/octet-stream.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto extension = to_ascii_lower(path.substr(dot));
    for (const auto& [known, type] : types) {
      if (known == extension) return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> inflate_asset(const EmbeddedAsset& asset) {
  std::string output(asset.size, '\0');
  z_stream stream{};
  // The window bits 15 + 16 select the largest window with a gzip header. The body counts as
  // complete only when the stream ends and the output is exactly the recorded size; anything else
  // gives nullopt.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(asset.gzipped.data());
  stream.avail_in = static_cast<uInt>(asset.gzipped.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const int status = inflate(&stream, Z_FINISH);
  const bool complete = status == Z_STREAM_END && stream.total_out == asset.size;
  inflateEnd(&stream);
  if (!complete) return std::nullopt;
  return output;
}

std::optional<AssetResponse> serve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  const auto* asset = find_asset(assets, request_path);
  if (asset == nullptr) return std::nullopt;
  auto body = inflate_asset(*asset);
  if (!body) return std::nullopt;
  // The media type comes from the matched asset's path, not from the request. "/docs" served from
  // "/docs.html" is text/html.
  return AssetResponse{std::move(*body), media_type_for(asset->path)};
}

}  // namespace rackward
