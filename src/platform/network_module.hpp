// The contract between the executable and the network module, which holds the HTTP client and
// libcurl with its libraries, so that only the commands that go on the network load them.
#pragma once

#include <memory>

#include "common/http_client.hpp"
#include "common/outcome.hpp"

namespace rackward {

// The module's one exported function is extern "C" under this name; it makes a client with the
// settings and puts it, or the reason there is none, into made. The name carries the version of
// the HTTP records' layout, so that a module from another build fails to load instead of reading
// them wrongly.
inline constexpr const char* network_entry_name = "rackward_make_http_client_v1";
using NetworkEntry = void (*)(const HttpClientSettings* settings, Outcome<std::unique_ptr<HttpClient>>* made);

}  // namespace rackward
