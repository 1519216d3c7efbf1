// The real window, driven through WebKitWebDriver: the embedded interface, the bridge, the
// link policy, the editing shortcuts and local storage across restarts.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { once } from "node:events";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import {
  appVersion,
  buildPaths,
  keys,
  openApp,
  recordingDesktop,
  screenshotFolder,
  startDisplay,
  startDriver,
  temporaryFolder,
  waitUntil,
} from "./harness.mjs";

const { binary, buildDir } = buildPaths();

function openedLinks(desktop) {
  return existsSync(desktop.openedLinksFile) ? readFileSync(desktop.openedLinksFile, "utf8").split("\n") : [];
}

describe("the Rackward window", () => {
  let display;
  let desktop;
  let driver;
  let dataDir;
  let app;

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    driver = await startDriver({ display: display.display, environment: desktop.environment });
    dataDir = temporaryFolder("rackward-e2e-data-");
    app = await openApp(driver, { binary, dataDir });
    await app.waitForText(`Version ${appVersion}`);
  });

  after(async () => {
    if (app) {
      await app.screenshot(join(screenshotFolder(buildDir), "main-window.png")).catch(() => {});
      await app.end().catch(() => {});
    }
    await driver?.stop();
    await display?.stop();
    desktop?.remove();
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  test("the page comes from the embedded assets with the version in the footer", async () => {
    assert.equal(await app.url(), "rackward://app/index.html");
    assert.ok(await app.findAllByText("Your plugin library. Organized."));
    const loaded = await app.settle(`(async () => {
      const script = document.querySelector('script[type="module"]').getAttribute("src");
      const page = await fetch("/index.html");
      const code = await fetch(script);
      const logo = document.querySelector("img.top-bar__logo");
      return {
        script,
        pageType: page.headers.get("content-type"),
        codeType: code.headers.get("content-type"),
        logoLoaded: logo.complete && logo.naturalWidth > 0,
        styled: document.styleSheets.length > 0,
        title: document.title,
      };
    })()`);
    assert.match(loaded.value.script, /^\/assets\/[^/]+\.js$/);
    assert.equal(loaded.value.pageType, "text/html; charset=utf-8");
    assert.equal(loaded.value.codeType, "text/javascript; charset=utf-8");
    assert.equal(loaded.value.logoLoaded, true);
    assert.equal(loaded.value.styled, true);
    assert.equal(loaded.value.title, "rackward");
  });

  test("an unknown page path falls back to index.html", async () => {
    const answer = await app.settle(
      `fetch("/no/such/page").then(async (r) => [r.status, r.headers.get("content-type"), (await r.text()).includes('id="root"')])`,
    );
    assert.deepEqual(answer.value, [200, "text/html; charset=utf-8", true]);
  });

  test("the page may fetch from a web server, as it does for the maker's version file", async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { "content-type": "application/json", "access-control-allow-origin": "*" });
      response.end(JSON.stringify({ version: "0.1.3", path: request.url }));
    });
    server.listen(0, "127.0.0.1");
    await once(server, "listening");
    try {
      const address = `http://127.0.0.1:${server.address().port}/version.json`;
      const answer = await app.settle("fetch(arguments[0]).then((response) => response.json())", [address]);
      assert.deepEqual(answer, { value: { version: "0.1.3", path: "/version.json" } });
    } finally {
      server.close();
    }
  });

  test("the window's inner size is 1200 by 850", async () => {
    assert.deepEqual(await app.execute("return [window.innerWidth, window.innerHeight]"), [1200, 850]);
  });

  test("the shell services answer with the version and the site address", async () => {
    assert.deepEqual(await app.settle("window.rackwardHost.appVersion()"), { value: appVersion });
    const site = await app.settle("window.rackwardHost.siteUrl()");
    assert.match(site.value, /^https?:\/\//);
  });

  test("a command call resolves with its result", async () => {
    const identity = await app.settle('window.rackwardHost.invoke("get_machine_identity")');
    assert.equal(identity.error, undefined, identity.error);
    assert.equal(typeof identity.value.name, "string");
    assert.equal(typeof identity.value.platform, "string");
  });

  test("a rejected command call rejects with the dispatcher's message as a plain string", async () => {
    const terminal = spawnSync(binary, ["invoke", "reveal_in_finder"], {
      encoding: "utf8",
      env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" },
    });
    assert.equal(terminal.status, 2);
    const expected = terminal.stderr.trim().replace(/^rackward: /, "");
    const answer = await app.settle('window.rackwardHost.invoke("reveal_in_finder")');
    assert.deepEqual(answer, { error: expected, type: "string" });
    assert.match(expected, /path/);

    const unknown = await app.settle('window.rackwardHost.invoke("read_any_file", { path: "/etc/passwd" })');
    assert.deepEqual(unknown, { error: "command read_any_file not found", type: "string" });
  });

  test("a link of a refused scheme is rejected and an https link reaches the default browser", async () => {
    for (const refused of ["file:///etc/passwd", "javascript:alert(1)", "rackward://app/index.html"]) {
      const answer = await app.settle("window.rackwardHost.openUrl(arguments[0])", [refused]);
      assert.equal(answer.type, "string", refused);
      assert.match(answer.error, /not opened/, refused);
    }
    const link = "https://example.com/rackward-e2e/open?from=bridge";
    assert.deepEqual(await app.settle("window.rackwardHost.openUrl(arguments[0])", [link]), { value: null });
    await waitUntil(() => openedLinks(desktop).includes(link), {
      message: "the default browser to get the link",
    });
    assert.ok(!openedLinks(desktop).some((opened) => opened.startsWith("file:")));
  });

  test("a web link the user clicks opens in the default browser and the view stays on the app", async () => {
    const link = "https://example.com/rackward-e2e/clicked";
    await app.execute(
      `const anchor = document.createElement("a");
       anchor.id = "e2e-link"; anchor.href = arguments[0]; anchor.textContent = "e2e web link";
       document.body.prepend(anchor);`,
      [link],
    );
    await app.click(await app.findByCss("#e2e-link"));
    await waitUntil(() => openedLinks(desktop).includes(link), {
      message: "the clicked link to reach the browser",
    });
    assert.equal(await app.url(), "rackward://app/index.html");
    await app.execute('document.getElementById("e2e-link").remove()');
  });

  test("navigation to another origin by a script is refused and opens nothing", async () => {
    const target = "https://example.com/rackward-e2e/scripted";
    await app.execute("window.location.href = arguments[0]", [target]);
    // Nothing is expected to happen, so there is no change to wait for: give the refusal a
    // moment, then check that the page is still the app's.
    await sleep(1000);
    assert.equal(await app.url(), "rackward://app/index.html");
    assert.ok(await app.findAllByText(`Version ${appVersion}`));
    assert.ok(!openedLinks(desktop).includes(target));
  });

  test("the standard editing shortcuts work in a text field", async () => {
    await app.execute(
      `const field = document.createElement("input");
       field.id = "e2e-field";
       document.body.prepend(field);`,
    );
    const field = await app.findByCss("#e2e-field");
    const value = () => app.execute('return document.getElementById("e2e-field").value');
    const waitForValue = (expected) =>
      waitUntil(async () => (await value()) === expected, { message: `the field to read "${expected}"` });

    await app.click(field);
    await app.typeInto(field, "Serum 2");
    await waitForValue("Serum 2");
    await app.pressChord(keys.control, "a");
    await app.pressChord(keys.control, "x");
    await waitForValue("");
    await app.pressChord(keys.control, "v");
    await waitForValue("Serum 2");
    await app.pressChord(keys.control, "v");
    await waitForValue("Serum 2Serum 2");
    await app.pressChord(keys.control, "z");
    await waitForValue("Serum 2");
    await app.pressChord(keys.control, keys.shift, "z");
    await waitForValue("Serum 2Serum 2");
    await app.pressChord(keys.control, "z");
    await waitForValue("Serum 2");
    await app.pressChord(keys.control, "y");
    await waitForValue("Serum 2Serum 2");
    await app.pressChord(keys.control, "a");
    await app.pressChord(keys.control, "c");
    await app.pressChord(keys.end);
    await app.pressChord(keys.control, "v");
    await waitForValue("Serum 2Serum 2Serum 2Serum 2");
    await app.execute('document.getElementById("e2e-field").remove()');
  });

  test("local storage survives a restart with the same data folder and not another", async () => {
    const marker = `kept-${Date.now()}`;
    await app.execute('localStorage.setItem("rackward-e2e-marker", arguments[0])', [marker]);
    await app.screenshot(join(screenshotFolder(buildDir), "main-window.png"));
    await app.end();
    app = undefined;

    const reopened = await openApp(driver, { binary, dataDir });
    try {
      await reopened.waitForText(`Version ${appVersion}`);
      assert.equal(await reopened.execute('return localStorage.getItem("rackward-e2e-marker")'), marker);
    } finally {
      await reopened.end();
    }

    const otherDataDir = temporaryFolder("rackward-e2e-other-");
    const elsewhere = await openApp(driver, { binary, dataDir: otherDataDir });
    try {
      await elsewhere.waitForText(`Version ${appVersion}`);
      assert.equal(await elsewhere.execute('return localStorage.getItem("rackward-e2e-marker")'), null);
    } finally {
      await elsewhere.end();
      rmSync(otherDataDir, { recursive: true, force: true });
    }
  });
});
