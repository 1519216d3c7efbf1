// make_curl_http_client: the HTTP client over libcurl.
#pragma once

#include <memory>

#include "common/http_client.hpp"
#include "common/outcome.hpp"

namespace rackward {

Outcome<std::unique_ptr<HttpClient>> make_curl_http_client(HttpClientSettings settings);

}  // namespace rackward
