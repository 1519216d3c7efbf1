// Reads the service settings from the build's defaults and the environment.
#include "common/service_settings.hpp"

#include <cstdlib>

namespace rackward {
namespace {

std::string environment_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

std::string without_trailing_slashes(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

}  // namespace

ServiceSettings load_service_settings() {
  return ServiceSettings{
      .site_url = without_trailing_slashes(environment_or("RACKWARD_SITE_URL", RACKWARD_DEFAULT_SITE_URL)),
      .assistant_key = environment_or("RACKWARD_ASSISTANT_KEY", RACKWARD_DEFAULT_ASSISTANT_KEY),
      .search_url = RACKWARD_DEFAULT_SEARCH_URL,
      .cloud_url = without_trailing_slashes(environment_or("RACKWARD_CLOUD_URL", RACKWARD_DEFAULT_CLOUD_URL)),
      .cloud_key = environment_or("RACKWARD_CLOUD_KEY", RACKWARD_DEFAULT_CLOUD_KEY),
  };
}

}  // namespace rackward
