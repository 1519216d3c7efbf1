// Asset lookup with its fallbacks, media types, and inflation of the embedded bytes.
#include "main/asset_server.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace rackward {
namespace {

std::vector<unsigned char> gzip(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> output(deflateBound(&stream, static_cast<uLong>(text.size())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

struct Fixture {
  std::vector<std::string> paths{"/index.html", "/about.html", "/docs/index.html", "/assets/index-abc.js",
                                 "/favicon.svg"};
  std::vector<std::vector<unsigned char>> bodies;
  std::vector<EmbeddedAsset> assets;
  Fixture() {
    for (const auto& path : paths) bodies.push_back(gzip("body of " + path));
    for (std::size_t index = 0; index < paths.size(); ++index) {
      assets.push_back({paths[index], bodies[index], ("body of " + paths[index]).size()});
    }
  }
};

TEST(AssetServerTest, a_request_takes_the_exact_path_then_html_then_index_then_the_page) {
  const Fixture fixture;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/missing/page", "/index.html"},
      {"/favicon.svg?v=2", "/favicon.svg"},
  };
  for (const auto& [request, expected] : cases) {
    const auto* asset = find_asset(fixture.assets, request);
    ASSERT_NE(asset, nullptr) << request;
    EXPECT_EQ(asset->path, expected) << request;
  }
}

TEST(AssetServerTest, each_extension_gives_its_media_type_with_a_charset_for_text) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/style-x.CSS", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml; charset=utf-8"},
      {"/assets/logo-x.png", "image/png"},
      {"/data.json", "application/json; charset=utf-8"},
      {"/no-extension", "application/octet-stream"},
      {"/folder.d/file", "application/octet-stream"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(media_type_for(path), expected) << path;
}

TEST(AssetServerTest, a_served_asset_is_inflated_to_its_original_bytes) {
  const Fixture fixture;
  const auto response = serve_asset(fixture.assets, "/about");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "body of /about.html");
  EXPECT_EQ(response->media_type, "text/html; charset=utf-8");
}

TEST(AssetServerTest, damaged_compressed_bytes_are_not_served) {
  const std::vector<unsigned char> damaged{0x1f, 0x8b, 0x08, 0x00, 0x00};
  const std::vector<EmbeddedAsset> assets{{"/index.html", damaged, 10}};
  EXPECT_FALSE(serve_asset(assets, "/").has_value());
}

}  // namespace
}  // namespace rackward
