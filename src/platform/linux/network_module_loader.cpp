// make_native_http_client for Linux: the client comes from the network module, which the first
// command that goes on the network loads.
#include "platform/linux/module_loading.hpp"
#include "platform/network_client.hpp"
#include "platform/network_module.hpp"

namespace rackward {

Outcome<std::unique_ptr<HttpClient>> make_native_http_client(HttpClientSettings settings) {
  using Made = Outcome<std::unique_ptr<HttpClient>>;
  const auto entry = load_module_entry("librackward-network.so", network_entry_name, "network module");
  if (!entry.ok()) return Made::failure(entry.error());
  Made made = Made::failure("the network module made no client");
  reinterpret_cast<NetworkEntry>(entry.value())(&settings, &made);
  return made;
}

}  // namespace rackward
