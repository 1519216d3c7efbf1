// The window and the rackward: links the desktop opens: a later start for the same data folder
// hands its link to the open window and ends, the window tells the page, a window of another data
// folder is its own, and a link given at start waits for the page. Also: a frame inside the page,
// even of the app's own origin, has no way to the shell.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { runInNewContext } from "node:vm";
import { clientOf, createClient, mailsTo, startCluster, startGateway } from "../cloud/harness.mjs";
import {
  appVersion,
  buildPaths,
  openApp,
  startDisplay,
  startDriver,
  startPrivateBus,
  temporaryFolder,
  waitUntil,
} from "./harness.mjs";

const { binary } = buildPaths();
const makerSite = process.env.RACKWARD_MAKER_SITE;
const suppressions = fileURLToPath(new URL("ubsan_suppressions.txt", import.meta.url));
const code = "0b6d2f7e-3c55-4b1a-9d8e-5f1a2b3c4d5e";

/** The stand-in for the maker's site on a free port: { url, stop() }. */
async function startMakerSite() {
  const site = spawn(makerSite, ["--quiet", "--port", "0"], {
    stdio: ["ignore", "pipe", "ignore"],
    env: { ...process.env, RACKWARD_ASSISTANT_KEY: "e2eLinksAccessKey0123456" },
  });
  let output = "";
  site.stdout.on("data", (chunk) => {
    output += chunk;
  });
  await waitUntil(() => output.includes("\n") || site.exitCode !== null, {
    message: "the maker's site to listen",
  });
  if (site.exitCode !== null) throw new Error("the maker's site stand-in ended");
  return {
    url: `http://127.0.0.1:${output.trim()}`,
    stop: async () => {
      if (site.exitCode === null) {
        site.kill("SIGTERM");
        await once(site, "exit");
      }
    },
  };
}

/** Runs the reset page's script as a browser would at that address: where it sends the browser. */
function forwardedBy(script, address) {
  const url = new URL(address);
  const navigated = [];
  const kept = [];
  const elements = { "open-rackward": { href: "", hidden: true }, "reset-status": { textContent: "" } };
  runInNewContext(script, {
    location: {
      search: url.search,
      hash: url.hash,
      pathname: url.pathname,
      set href(target) {
        navigated.push(target);
      },
    },
    history: { replaceState: (_state, _title, path) => kept.push(path) },
    document: { getElementById: (id) => elements[id] },
  });
  return { navigated, kept, button: elements["open-rackward"] };
}

function memoryStorage() {
  const kept = new Map();
  return {
    getItem: (key) => kept.get(key) ?? null,
    setItem: (key, value) => kept.set(key, value),
    removeItem: (key) => kept.delete(key),
  };
}

describe("links opened by the desktop", () => {
  let display;
  let bus;
  let driver;
  let app;
  const folders = [];

  const environment = () => ({
    ...process.env,
    ...bus.environment,
    ASAN_OPTIONS: "detect_leaks=0",
    UBSAN_OPTIONS: `print_stacktrace=1:suppressions=${suppressions}`,
    NO_AT_BRIDGE: "1",
  });

  /** A later start of the application, as the desktop makes it for a link; needs no display. */
  function startLater(dataDir, link) {
    const { DISPLAY, WAYLAND_DISPLAY, ...withoutDisplay } = environment();
    return spawnSync(binary, ["--data-dir", dataDir, link], {
      env: withoutDisplay,
      encoding: "utf8",
      timeout: 60_000,
    });
  }

  /** The application's names on the tests' bus, one per open window. */
  function windowNames() {
    const listed = execFileSync(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        "org.freedesktop.DBus",
        "--object-path",
        "/org/freedesktop/DBus",
        "--method",
        "org.freedesktop.DBus.ListNames",
      ],
      { env: environment(), encoding: "utf8" },
    );
    return [...listed.matchAll(/'([^']*\.folder_[0-9a-f]{32})'/g)].map((match) => match[1]);
  }

  async function listenForLinks(session) {
    await session.execute(
      `window.e2eLinks = [];
       if (!window.e2eListening) window.rackwardHost.subscribe("openedLink", (link) => window.e2eLinks.push(link));
       window.e2eListening = true;`,
    );
  }

  const heardLinks = (session) => session.execute("return window.e2eLinks");

  before(async () => {
    display = await startDisplay();
    bus = await startPrivateBus();
    driver = await startDriver({ display: display.display, environment: bus.environment });
    folders.push(temporaryFolder("rackward-e2e-links-"));
    app = await openApp(driver, { binary, dataDir: folders[0] });
    await app.waitForText(`Version ${appVersion}`, { timeout: 30000 });
  });

  after(async () => {
    await app?.end().catch(() => {});
    await driver?.stop();
    await bus?.stop();
    await display?.stop();
    for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  });

  test("a frame inside the page, even of the app's own origin, has no way to the shell", async () => {
    const answer = await app.settle(`(async () => {
      const frames = {
        "an empty frame": () => {},
        "a frame of the app's own address": (frame) =>
          new Promise((resolve) => {
            frame.addEventListener("load", resolve, { once: true });
            frame.src = "/a-frame-of-the-app";
          }),
      };
      const seen = {};
      for (const [name, load] of Object.entries(frames)) {
        const frame = document.createElement("iframe");
        document.body.append(frame);
        await load(frame);
        const inside = frame.contentWindow;
        let call;
        try {
          await inside.webkit.messageHandlers.rackward.postMessage(
            JSON.stringify({ service: "invoke", command: "get_machine_identity" }));
          call = "answered";
        } catch (error) {
          call = error?.name === "TypeError" ? "no way to the shell" : String(error);
        }
        let sameOrigin;
        try {
          sameOrigin = inside.document.defaultView === inside;
        } catch {
          sameOrigin = false;
        }
        seen[name] = { sameOrigin, host: typeof inside.rackwardHost, call };
        frame.remove();
      }
      seen.page = {
        channel: typeof window.webkit?.messageHandlers?.rackward,
        bridge: typeof (await window.rackwardHost.invoke("get_machine_identity")).name,
      };
      return seen;
    })()`);
    const refused = { sameOrigin: true, host: "undefined", call: "no way to the shell" };
    assert.deepEqual(answer.value, {
      "an empty frame": refused,
      "a frame of the app's own address": refused,
      page: { channel: "undefined", bridge: "string" },
    });
  });

  test("a later start hands its link to the open window and ends, and only links of the expected form reach the page", async () => {
    await listenForLinks(app);
    const refusedByTheStart = startLater(
      folders[0],
      "rackward://reset-password#access_token=abc&type=recovery",
    );
    assert.deepEqual(
      [refusedByTheStart.status, refusedByTheStart.stderr],
      [2, "rackward: cannot open the link: the link's session is incomplete\n"],
    );
    // A link sent over the bus without the checks of a start: the window reads it itself.
    const [name] = windowNames();
    execFileSync(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        name,
        "--object-path",
        `/${name.replaceAll(".", "/")}`,
        "--method",
        "org.gtk.Actions.Activate",
        "open-link",
        "[<'rackward://reset-password#error=<script>'>]",
        "{}",
      ],
      { env: environment() },
    );
    const handedOver = startLater(folders[0], `rackward://reset-password?code=${code}`);
    assert.deepEqual([handedOver.status, handedOver.stderr], [0, ""]);
    await waitUntil(async () => (await heardLinks(app)).length > 0, { message: "the page to hear the link" });
    assert.deepEqual(await heardLinks(app), [{ action: "reset-password", code }]);
  });

  test("a start for another data folder opens a window of its own", async () => {
    const otherFolder = temporaryFolder("rackward-e2e-links-other-");
    folders.push(otherFolder);
    const other = spawn(
      binary,
      ["--data-dir", otherFolder, "rackward://reset-password?error=access_denied"],
      {
        env: { ...environment(), DISPLAY: display.display, GDK_BACKEND: "x11" },
        stdio: "ignore",
      },
    );
    try {
      await waitUntil(() => windowNames().length === 2 || other.exitCode !== null, {
        message: "the second window to claim its folder",
        timeout: 30000,
      });
      assert.equal(other.exitCode, null);
      assert.equal(windowNames().length, 2);
    } finally {
      other.kill("SIGTERM");
      if (other.exitCode === null) await once(other, "exit");
    }
    assert.deepEqual(await heardLinks(app), [{ action: "reset-password", code }]);
  });

  test("the reset mail's link, through the maker's site page, reaches the page as the recovery result", async () => {
    assert.ok(makerSite, "RACKWARD_MAKER_SITE must name the stand-in for the maker's site");
    const site = await startMakerSite();
    const cluster = await startCluster();
    const resetPage = `${site.url}/reset-password`;
    const gateway = await startGateway({ cluster, redirectUrls: [resetPage] });
    try {
      const email = "reset-through-the-site@example.com";
      assert.equal((await clientOf(gateway).auth.signUp({ email, password: "old secret" })).error, null);
      const page = await fetch(resetPage);
      assert.deepEqual(
        [page.status, page.headers.get("referrer-policy"), page.headers.get("cache-control")],
        [200, "no-referrer", "no-store"],
      );
      assert.match(page.headers.get("content-security-policy"), /^default-src 'none'; script-src 'self';/);
      assert.match(await page.text(), /<script src="\/reset-password.js" defer><\/script>/);
      const script = await (await fetch(`${site.url}/reset-password.js`)).text();
      assert.deepEqual(forwardedBy(script, resetPage).navigated, [], "a visit without a result goes nowhere");

      const asking = {
        "a one-time code": createClient(gateway.url, gateway.publishableKey, {
          auth: {
            flowType: "pkce",
            storage: memoryStorage(),
            autoRefreshToken: false,
            detectSessionInUrl: false,
          },
        }),
        "a session": clientOf(gateway),
      };
      await listenForLinks(app);
      for (const [name, client] of Object.entries(asking)) {
        assert.equal((await client.auth.resetPasswordForEmail(email, { redirectTo: resetPage })).error, null);
        const mail = (await mailsTo(gateway, email)).at(-1);
        const landing = (await fetch(mail.link, { redirect: "manual" })).headers.get("location");
        const forward = forwardedBy(script, landing);
        const target = `rackward://reset-password${new URL(landing).search}${new URL(landing).hash}`;
        assert.deepEqual(
          forward,
          { navigated: [target], kept: ["/reset-password"], button: forward.button },
          name,
        );
        assert.deepEqual([forward.button.href, forward.button.hidden], [target, false], name);

        const handedOver = startLater(folders[0], target);
        assert.deepEqual([handedOver.status, handedOver.stderr], [0, ""], name);
        await waitUntil(async () => (await heardLinks(app)).length > 0, {
          message: `the page to hear ${name}`,
        });
        const [heard] = await heardLinks(app);
        const result = new URLSearchParams(new URL(landing).hash.slice(1));
        const expected =
          name === "a one-time code"
            ? { action: "reset-password", code: new URL(landing).searchParams.get("code") }
            : {
                action: "reset-password",
                session: {
                  access_token: result.get("access_token"),
                  refresh_token: result.get("refresh_token"),
                  token_type: "bearer",
                  expires_in: Number(result.get("expires_in")),
                  expires_at: Number(result.get("expires_at")),
                },
              };
        assert.deepEqual(heard, expected, name);
        await app.execute("window.e2eLinks = []");
      }
    } finally {
      await gateway.close();
      await cluster.stop();
      await site.stop();
    }
  });

  test("a link the window was started with waits until the page listens", async () => {
    await app.end();
    const link = `rackward://reset-password#access_token=e30.e30.c2ln&expires_in=3600&refresh_token=r1&token_type=bearer&type=recovery`;
    app = await openApp(driver, { binary, dataDir: folders[0], args: [link] });
    await app.waitForText(`Version ${appVersion}`, { timeout: 30000 });
    await listenForLinks(app);
    await waitUntil(async () => (await heardLinks(app)).length > 0, { message: "the page to hear the link" });
    assert.deepEqual(await heardLinks(app), [
      {
        action: "reset-password",
        session: {
          access_token: "e30.e30.c2ln",
          refresh_token: "r1",
          token_type: "bearer",
          expires_in: 3600,
        },
      },
    ]);
  });
});
