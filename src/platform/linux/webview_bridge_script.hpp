// The script injected at document start into the app's top frame. It posts each call as one
// JSON text and turns the handler's rejection (an Error object by the time it reaches the page)
// back into the plain message string that the shell sent.
#pragma once

namespace rackward {

inline constexpr const char* bridge_handler_name = "rackward";

inline constexpr const char* bridge_script = R"JS((() => {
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
  });
  Object.defineProperty(window, "rackwardHost", { value: host, enumerable: true });
})();)JS";

}  // namespace rackward
