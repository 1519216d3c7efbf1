// The network module's exported entry, under the name that network_module.hpp gives.
#include "common/curl_http_client.hpp"
#include "platform/network_module.hpp"

extern "C" __attribute__((visibility("default"))) void rackward_make_http_client_v1(
    const rackward::HttpClientSettings* settings, rackward::Outcome<std::unique_ptr<rackward::HttpClient>>* made) {
  *made = rackward::make_curl_http_client(*settings);
}
