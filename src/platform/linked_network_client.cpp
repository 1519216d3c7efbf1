// make_native_http_client where libcurl is linked into the program itself: macOS builds, where the
// system's libraries cost little to load, and the tests of the commands that use the network.
#include "common/curl_http_client.hpp"
#include "platform/network_client.hpp"

namespace rackward {

Outcome<std::unique_ptr<HttpClient>> make_native_http_client(HttpClientSettings settings) {
  return make_curl_http_client(std::move(settings));
}

}  // namespace rackward
