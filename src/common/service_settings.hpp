// Addresses and keys of the outside services the backend talks to, fixed by the build and
// overridable through the environment for development and tests.
#pragma once

#include <string>

namespace rackward {

struct ServiceSettings {
  std::string site_url;       // the maker's web site, without a trailing slash
  std::string assistant_key;  // the rebuild assistant's access key; never logged or shown
  std::string search_url;     // the web search engine's search address (query key "q")
  std::string cloud_url;      // the hosted cloud backend project, without a trailing slash; empty: none
  std::string cloud_key;      // the cloud project's publishable client key
};

// Build defaults, replaced by RACKWARD_SITE_URL, RACKWARD_ASSISTANT_KEY, RACKWARD_CLOUD_URL and
// RACKWARD_CLOUD_KEY when those are set.
ServiceSettings load_service_settings();

}  // namespace rackward
