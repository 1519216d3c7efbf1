// make_native_http_client: the HTTP client of the commands that go on the network. On Linux the
// client and its libraries live in a module that the first such command loads, so that every
// other command starts without them.
#pragma once

#include <memory>

#include "common/http_client.hpp"
#include "common/outcome.hpp"

namespace rackward {

// A failure says why no client could be made (a missing module names the file it looked for).
Outcome<std::unique_ptr<HttpClient>> make_native_http_client(HttpClientSettings settings);

}  // namespace rackward
