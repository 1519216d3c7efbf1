// Drives the real Rackward window through WebKitWebDriver with plain WebDriver HTTP calls:
// a virtual display, the driver on a free port, sessions on the app, and the window as the user
// sees it (find, wait, press, type, read), which every end-to-end test shares.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

/** The application's version, from its one source: the interface's package.json. */
export const appVersion = JSON.parse(
  readFileSync(join(here, "..", "..", "ui", "package.json"), "utf8"),
).version;

/** The rackward executable and the build folder, as the test runner names them. */
export function buildPaths() {
  const binary = process.env.RACKWARD_BINARY;
  const buildDir = process.env.RACKWARD_BUILD_DIR;
  if (!binary || !buildDir) throw new Error("RACKWARD_BINARY and RACKWARD_BUILD_DIR must be set");
  return { binary, buildDir };
}

/** A fresh temporary folder; the caller removes it. */
export function temporaryFolder(prefix = "rackward-e2e-") {
  return mkdtempSync(join(tmpdir(), prefix));
}

/** Polls check until it returns a truthy value and returns that value; fails after timeout. */
export async function waitUntil(check, { timeout = 15000, interval = 100, message = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${message}${lastError ? `: ${lastError.message}` : ""}`);
    }
    await sleep(interval);
  }
}

/** A loopback port that nothing listens on now. */
export async function freePort() {
  const server = createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

/**
 * A fresh virtual X display (Xvfb picks a free display number), so that the tests neither
 * need nor disturb a desktop. RACKWARD_E2E_DISPLAY names an existing display to watch instead.
 */
export async function startDisplay() {
  const watched = process.env.RACKWARD_E2E_DISPLAY;
  if (watched) return { display: watched, stop: async () => {} };
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let stderr = "";
  xvfb.stderr.on("data", (chunk) => {
    stderr += chunk;
  });
  let number = "";
  xvfb.stdio[3].on("data", (chunk) => {
    number += chunk;
  });
  await waitUntil(() => number.includes("\n") || xvfb.exitCode !== null, { message: "Xvfb to start" });
  if (xvfb.exitCode !== null) throw new Error(`Xvfb did not start: ${stderr}`);
  return {
    display: `:${number.trim()}`,
    stop: async () => {
      if (xvfb.exitCode === null) {
        xvfb.kill("SIGTERM");
        await once(xvfb, "exit");
      }
    },
  };
}

/**
 * A desktop whose default browser records the links it is asked to open: XDG folders and HOME
 * in a temporary folder, with a handler for http and https links that appends each link to
 * `openedLinksFile`.
 */
export function recordingDesktop() {
  const root = temporaryFolder("rackward-e2e-desktop-");
  const home = join(root, "home");
  const dataHome = join(root, "data");
  const configHome = join(root, "config");
  const cacheHome = join(root, "cache");
  const openedLinksFile = join(root, "opened-links.txt");
  for (const folder of [home, join(dataHome, "applications"), configHome, cacheHome]) {
    mkdirSync(folder, { recursive: true });
  }
  const recorder = join(root, "record-link.sh");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLinksFile}'\n`, { mode: 0o755 });
  writeFileSync(
    join(dataHome, "applications", "rackward-e2e-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Link recorder",
      `Exec=${recorder} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "NoDisplay=true",
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(configHome, "mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/http=rackward-e2e-browser.desktop",
      "x-scheme-handler/https=rackward-e2e-browser.desktop",
      "",
    ].join("\n"),
  );
  return {
    root,
    openedLinksFile,
    environment: {
      HOME: home,
      XDG_DATA_HOME: dataHome,
      XDG_CONFIG_HOME: configHome,
      XDG_CACHE_HOME: cacheHome,
    },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

/**
 * A session bus of the tests' own that starts no services, so that no Secret Service answers and
 * the window keeps the notes key in its private key file; a desktop's bus could start a keyring
 * that waits for a password prompt. Pass `environment` to the driver.
 */
export async function startPrivateBus() {
  const folder = temporaryFolder("rackward-e2e-bus-");
  const services = join(folder, "no-services");
  mkdirSync(services);
  const config = join(folder, "bus.conf");
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${folder}</listen>
  <servicedir>${services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let address = "";
  daemon.stdout.on("data", (chunk) => {
    address += chunk;
  });
  await waitUntil(() => address.includes("\n") || daemon.exitCode !== null, {
    message: "dbus-daemon to start",
  });
  if (daemon.exitCode !== null) throw new Error("dbus-daemon did not start");
  return {
    environment: { DBUS_SESSION_BUS_ADDRESS: address.trim() },
    stop: async () => {
      if (daemon.exitCode === null) {
        daemon.kill("SIGTERM");
        await once(daemon, "exit");
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

/** WebKitWebDriver on a free port; the app it launches inherits environment. */
export async function startDriver({ display, environment = {} } = {}) {
  const port = await freePort();
  const { WAYLAND_DISPLAY, ...inherited } = process.env;
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "pipe", "pipe"],
    env: {
      ...inherited,
      // The window goes to the virtual X display even when the tests run on a Wayland desktop.
      DISPLAY: display ?? process.env.DISPLAY,
      GDK_BACKEND: "x11",
      // The sanitizer build reports the toolkit's own allocations at exit; the window's tests
      // are about behaviour, the unit tests cover leaks in our code.
      ASAN_OPTIONS: "detect_leaks=0",
      UBSAN_OPTIONS: `print_stacktrace=1:suppressions=${join(here, "ubsan_suppressions.txt")}`,
      NO_AT_BRIDGE: "1",
      ...environment,
    },
  });
  let output = "";
  const collect = (chunk) => {
    output += chunk;
  };
  driver.stdout.on("data", collect);
  driver.stderr.on("data", collect);
  const base = `http://127.0.0.1:${port}`;
  await waitUntil(
    async () => {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${output}`);
      const response = await fetch(`${base}/status`);
      return response.ok;
    },
    { message: "WebKitWebDriver to listen" },
  );
  return {
    base,
    output: () => output,
    stop: async () => {
      if (driver.exitCode === null) {
        driver.kill("SIGTERM");
        await once(driver, "exit");
      }
    },
  };
}

async function command(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (!response.ok) {
    const { error, message } = payload.value ?? {};
    throw new Error(`WebDriver ${method} ${path} failed: ${error}: ${message}`);
  }
  return payload.value;
}

/**
 * The XPath 1.0 literal of a text. XPath has no escapes: a text is quoted with the quote kind it
 * lacks, and one with both kinds is spelled with concat() around its double quotes.
 */
export function xpathLiteral(text) {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text
    .split('"')
    .map((part) => `"${part}"`)
    .join(`, '"', `)})`;
}

/** The member under which WebDriver names an element, in its answers and in script arguments. */
export const elementKey = "element-6066-11e4-a52e-4f735466cecf";

/** WebDriver's key codes for the keys the tests press. */
export const keys = {
  control: "\uE009",
  shift: "\uE008",
  end: "\uE010",
  enter: "\uE007",
  backspace: "\uE003",
  escape: "\uE00C",
  tab: "\uE004",
};

/** Opens the app through the driver: `rackward --automation --data-dir dataDir [args...]`. */
export async function openApp(driver, { binary, dataDir, args = [] }) {
  const capabilities = {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary, args: ["--automation", "--data-dir", dataDir, ...args] },
      },
    },
  };
  const created = await command(driver.base, "POST", "/session", capabilities);
  return new AppSession(driver.base, created.sessionId);
}

export class AppSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  call(method, path, body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Runs script (a function body) in the page and returns its value. */
  execute(script, args = []) {
    return this.call("POST", "/execute/sync", { script, args });
  }

  /** Runs script in the page; it ends by calling its last argument with the result. */
  executeAsync(script, args = []) {
    return this.call("POST", "/execute/async", { script, args });
  }

  /** Settles a promise made by expression in the page: { value } or { error, type }. */
  settle(expression, args = []) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.resolve()
         .then(() => ${expression})
         .then((value) => done({ value: value === undefined ? null : value }),
               (error) => done({ error: typeof error === "string" ? error : String(error), type: typeof error }));`,
      args,
    );
  }

  url() {
    return this.call("GET", "/url");
  }

  /** The elements whose own text is exactly text (spaces trimmed). */
  async findAllByText(text) {
    const xpath = `//*[normalize-space(text())=${xpathLiteral(text)}]`;
    const found = await this.call("POST", "/elements", { using: "xpath", value: xpath });
    return found.map((element) => element[elementKey]);
  }

  /** Waits for an element showing exactly text and returns its id. */
  async waitForText(text, options = {}) {
    return waitUntil(async () => (await this.findAllByText(text))[0], {
      message: `text "${text}"`,
      ...options,
    });
  }

  async findByCss(selector) {
    const found = await this.call("POST", "/element", { using: "css selector", value: selector });
    return found[elementKey];
  }

  click(element) {
    return this.call("POST", `/element/${element}/click`, {});
  }

  typeInto(element, text) {
    return this.call("POST", `/element/${element}/value`, { text });
  }

  /** Presses the keys together as one chord (modifiers first), as a user would for a shortcut. */
  async pressChord(...chord) {
    await this.call("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [
            ...chord.map((value) => ({ type: "keyDown", value })),
            ...chord.toReversed().map((value) => ({ type: "keyUp", value })),
          ],
        },
      ],
    });
    await this.call("DELETE", "/actions");
  }

  /** Saves a PNG of the window to path. */
  async screenshot(path) {
    const data = await this.call("GET", "/screenshot");
    writeFileSync(path, Buffer.from(data, "base64"));
  }

  /** Ends the session, which closes the window and ends the app. */
  end() {
    return command(this.base, "DELETE", `/session/${this.id}`);
  }
}

/** The window as the user sees it: buttons, fields and texts on screen, found by their words. */
export class Window {
  /** `app` is an AppSession; a subclass may open it later. */
  constructor(app = null) {
    this.app = app;
  }

  /** The elements that an XPath finds, as element ids. */
  async find(xpath) {
    const found = await this.app.call("POST", "/elements", { using: "xpath", value: xpath });
    return found.map((element) => element[elementKey]);
  }

  /** Waits for the first element that an XPath finds, and returns its id. */
  waitFor(xpath, message = xpath, timeout = 30000) {
    return waitUntil(async () => (await this.find(xpath))[0], { message, timeout });
  }

  /** Clicks the enabled button that reads text, or whose accessible name is text, within a region. */
  async press(text, within = "") {
    const name = xpathLiteral(text);
    const button = await this.waitFor(
      `${within}//button[not(@disabled)][normalize-space(.)=${name} or @aria-label=${name}]`,
      `button "${text}"`,
    );
    await this.app.click(button);
  }

  /** Clicks the element whose own text is text, within a region. */
  async clickText(text, within = "") {
    await this.app.click(
      await this.waitFor(`${within}//*[normalize-space(text())=${xpathLiteral(text)}]`, `"${text}"`),
    );
  }

  /** The text field labelled label: its label wraps it or names it. */
  field(label) {
    const name = xpathLiteral(label);
    return this.waitFor(
      `//label[normalize-space(span)=${name}]//*[self::input or self::textarea] | //*[@id=//label[normalize-space(.)=${name}]/@for]`,
      `field "${label}"`,
    );
  }

  /** Types into the field labelled label, after emptying it when `replace` is set. */
  async type(label, text, { replace = false } = {}) {
    const field = await this.field(label);
    if (replace) await this.app.call("POST", `/element/${field}/clear`, {});
    await this.app.typeInto(field, text);
  }

  /** Ticks the box labelled label. */
  async tick(label) {
    await this.app.click(
      await this.waitFor(`//input[@id=//label[normalize-space(.)=${xpathLiteral(label)}]/@for]`, label),
    );
  }

  /** Waits until a text is on screen. */
  seeText(text, timeout = 30000) {
    return this.app.waitForText(text, { timeout });
  }

  /** Whether a text is on screen now. */
  async sees(text) {
    return (await this.app.findAllByText(text)).length > 0;
  }

  /** The text of the first element that a CSS selector finds; empty when there is none. */
  text(selector) {
    return this.app.execute(
      `const element = document.querySelector(arguments[0]);
      return element ? element.textContent : "";`,
      [selector],
    );
  }

  /** Waits until the text of the element a selector finds matches a pattern. */
  waitForText(selector, pattern, message = `${selector} to read ${pattern}`) {
    return waitUntil(async () => pattern.test(await this.text(selector)), { message, timeout: 30000 });
  }

  statusLine() {
    return this.text(".status-line");
  }

  /**
   * Scans the default folders plus `folder` through the scan settings dialog, until the status line
   * reads `complete`; after a first scan the first-scan screen is closed with "Maybe later".
   */
  async scanCustomFolder(
    folder,
    { firstScan = true, complete = /^Scan complete\. \d+ plugins found\.$/, timeout = 60000 } = {},
  ) {
    await this.press(firstScan ? "Scan My Plugins" : "Re-scan Plugins");
    await this.seeText("Choose scan settings");
    await this.clickText("Custom folders");
    await this.type("Include these folders", folder, { replace: true });
    await this.press("Start scan");
    await waitUntil(async () => complete.test(await this.statusLine()), {
      message: "the scan to complete",
      timeout,
    });
    if (firstScan) {
      await this.seeText("Your plugin library is ready.");
      await this.press("Maybe later");
      await waitUntil(async () => !(await this.sees("Your plugin library is ready.")), {
        message: "the first-scan screen to close",
      });
    }
  }

  /** The vendor section of the library whose heading names vendor, as an XPath region. */
  sectionXpath(vendor) {
    return `//section[contains(@class, "vendor-section")][.//h3//*[contains(@class, "vendor-section__name")][normalize-space(.)=${xpathLiteral(vendor)}]]`;
  }

  /** The summary of a vendor's note while its group is expanded; null when none shows. */
  summaryOf(vendor) {
    return this.app.execute(
      `const section = [...document.querySelectorAll(".vendor-section")]
         .find((candidate) => candidate.querySelector(".vendor-section__name").textContent === arguments[0]);
       const box = section && section.querySelector(":scope > .vendor-section__body > .note-summary");
       return box ? box.textContent : null;`,
      [vendor],
    );
  }

  /** Waits until the status line reads exactly text. */
  async waitForStatus(text) {
    await waitUntil(async () => (await this.statusLine()) === text, {
      message: `status "${text}"`,
      timeout: 30000,
    });
  }
}

/** The folder for this run's screenshots under the build folder. */
export function screenshotFolder(buildDir) {
  const folder = join(buildDir, "e2e-screenshots");
  mkdirSync(folder, { recursive: true });
  return folder;
}
