// The bridge script. It posts each call as one JSON text and turns the handler's rejection (an
// Error object by the time it reaches the page) back into the plain message string that the shell
// sent.
#include "platform/linux/webview_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace rackward {
namespace {

constexpr const char* script_before_families = R"JS((() => {
  const channel = window.webkit.messageHandlers.rackward;
  const plainMessage = (error) =>
    error !== null && typeof error === "object" && typeof error.message === "string" ? error.message : String(error);
  const call = (message) =>
    new Promise((resolve) => resolve(channel.postMessage(JSON.stringify(message))))
      .then((answer) => (typeof answer === "string" ? JSON.parse(answer) : undefined))
      .catch((error) => Promise.reject(plainMessage(error)));
  const host = Object.freeze({
    invoke: (name, args) => call({ service: "invoke", command: String(name), arguments: args }),
    appVersion: () => call({ service: "appVersion" }),
    openUrl: (url) => call({ service: "openUrl", url: String(url) }).then(() => undefined),
    siteUrl: () => call({ service: "siteUrl" }),
    cloudBackend: () => call({ service: "cloudBackend" }),
    fontFamilies: Object.freeze()JS";

constexpr const char* script_after_families = R"JS(),
  });
  Object.defineProperty(window, "rackwardHost", { value: host, enumerable: true });
})();)JS";

}  // namespace

std::string bridge_script(const std::vector<std::string>& font_families) {
  // ASCII-only JSON is also a valid JavaScript literal, whatever the names hold; a name that is
  // not UTF-8 is carried with replacement characters instead of failing the window.
  const auto families = nlohmann::json(font_families).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return script_before_families + families + script_after_families;
}

}  // namespace rackward
