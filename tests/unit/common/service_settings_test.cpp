// The service settings: the build's defaults, and the environment variables that override them.
#include "common/service_settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

using test_support::ScopedEnvironmentVariable;

struct CloudCase {
  std::optional<std::string> url;
  std::optional<std::string> key;
  std::string expected_url;
  std::string expected_key;
};

TEST(ServiceSettingsTest, the_cloud_backend_comes_from_the_environment_over_the_build_defaults) {
  const std::vector<CloudCase> cases{
      {std::nullopt, std::nullopt, BUILD_CLOUD_URL, BUILD_CLOUD_KEY},
      {"", "", BUILD_CLOUD_URL, BUILD_CLOUD_KEY},
      {"http://127.0.0.1:54321", "sb_publishable_abc", "http://127.0.0.1:54321", "sb_publishable_abc"},
      {"https://project.example.co//", std::nullopt, "https://project.example.co", BUILD_CLOUD_KEY},
  };
  for (const auto& entry : cases) {
    const ScopedEnvironmentVariable url("RACKWARD_CLOUD_URL", entry.url);
    const ScopedEnvironmentVariable key("RACKWARD_CLOUD_KEY", entry.key);
    const auto settings = load_service_settings();
    EXPECT_EQ(settings.cloud_url, entry.expected_url) << entry.url.value_or("(unset)");
    EXPECT_EQ(settings.cloud_key, entry.expected_key) << entry.key.value_or("(unset)");
  }
}

}  // namespace
}  // namespace rackward
