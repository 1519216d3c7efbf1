// The bridge scripts. The page posts each call as one JSON text over its port; the channel posts it
// to the shell's handler and turns the handler's rejection (an Error object by the time it reaches
// the script) back into the plain message string that the shell sent. The window's events reach
// the page through one call that waits for the next event.
#include "platform/linux/webview_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace rackward {
namespace {

constexpr const char* script_before_families = R"JS((() => {
  const waiting = new Map();
  const unsent = [];
  let port = null;
  let nextCall = 1;
  const call = (message) =>
    new Promise((resolve, reject) => {
      const packet = { id: nextCall++, message: JSON.stringify(message) };
      waiting.set(packet.id, { resolve, reject });
      if (port) port.postMessage(packet);
      else unsent.push(packet);
    });
  const answer = (event) => {
    const reply = event.data;
    const pending = reply !== null && typeof reply === "object" ? waiting.get(reply.id) : undefined;
    if (!pending) return;
    waiting.delete(reply.id);
    if (typeof reply.error === "string") {
      pending.reject(reply.error);
      return;
    }
    try {
      pending.resolve(typeof reply.answer === "string" ? JSON.parse(reply.answer) : undefined);
    } catch (error) {
      pending.reject(String(error));
    }
  };
  const takePort = (event) => {
    if (event.source !== window || event.data !== "rackward-bridge" || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", takePort, true);
    port = event.ports[0];
    port.onmessage = answer;
    for (const packet of unsent.splice(0)) port.postMessage(packet);
  };
  window.addEventListener("message", takePort, true);

  const listeners = new Map();
  const unheard = [];
  let listening = false;
  const dispatch = (event) => {
    const heard = listeners.get(event.type);
    if (!heard || heard.size === 0) {
      unheard.push(event);
      if (unheard.length > 8) unheard.shift();
      return;
    }
    for (const listener of [...heard]) {
      try {
        listener(event.detail);
      } catch (error) {
        console.error("rackward: an event listener failed:", error);
      }
    }
  };
  const listen = () => {
    if (listening) return;
    listening = true;
    call({ service: "nextEvent" }).then(
      (event) => {
        listening = false;
        if (event === null || typeof event !== "object") return;
        dispatch(event);
        listen();
      },
      (error) => {
        listening = false;
        console.error("rackward: the window's events stopped:", error);
      },
    );
  };
  const subscribe = (type, listener) => {
    if (typeof listener !== "function") throw new TypeError("rackward: subscribe needs a function");
    const name = String(type);
    let heard = listeners.get(name);
    if (!heard) listeners.set(name, (heard = new Set()));
    heard.add(listener);
    for (let index = 0; index < unheard.length; ) {
      if (unheard[index].type !== name) {
        index += 1;
        continue;
      }
      const [event] = unheard.splice(index, 1);
      queueMicrotask(() => dispatch(event));
    }
    listen();
    return () => {
      heard.delete(listener);
    };
  };

  const host = Object.freeze({
    invoke: (name, args) => call({ service: "invoke", command: String(name), arguments: args }),
    appVersion: () => call({ service: "appVersion" }),
    openUrl: (url) => call({ service: "openUrl", url: String(url) }).then(() => undefined),
    siteUrl: () => call({ service: "siteUrl" }),
    cloudBackend: () => call({ service: "cloudBackend" }),
    chooseFile: (request) =>
      call({
        service: "chooseFile",
        mode: request?.mode,
        kind: request?.kind,
        suggestedName: request?.suggestedName,
      }),
    subscribe,
    fontFamilies: Object.freeze()JS";

constexpr const char* script_after_families = R"JS(),
  });
  Object.defineProperty(window, "rackwardHost", { value: host, enumerable: true });
})();)JS";

constexpr const char* channel_script = R"JS((() => {
  const channel = window.webkit.messageHandlers.rackward;
  const plainMessage = (error) =>
    error !== null && typeof error === "object" && typeof error.message === "string" ? error.message : String(error);
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = (event) => {
    const packet = event.data;
    if (packet === null || typeof packet !== "object" || typeof packet.id !== "number") return;
    if (typeof packet.message !== "string") return;
    new Promise((resolve) => resolve(channel.postMessage(packet.message)))
      .then((answer) => port1.postMessage({ id: packet.id, answer: typeof answer === "string" ? answer : null }))
      .catch((error) => port1.postMessage({ id: packet.id, error: plainMessage(error) }));
  };
  window.postMessage("rackward-bridge", "/", [port2]);
})();)JS";

}  // namespace

std::string bridge_script(const std::vector<std::string>& font_families) {
  // ASCII-only JSON is also a valid JavaScript literal, whatever the names hold; a name that is
  // not UTF-8 is carried with replacement characters instead of failing the window.
  const auto families = nlohmann::json(font_families).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return script_before_families + families + script_after_families;
}

std::string bridge_channel_script() {
  return channel_script;
}

}  // namespace rackward
