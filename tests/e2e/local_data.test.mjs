// The window's local data at a studio's scale and across crashes: a dozen scans of a 3,000-bundle
// tree are all there after a restart, a scan the window reported complete survives the process
// being killed at once, and the scans and notes an earlier version kept in the page's own storage
// are carried over on the first start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import {
  appVersion,
  buildPaths,
  openApp,
  recordingDesktop,
  startDisplay,
  startDriver,
  startPrivateBus,
  temporaryFolder,
  Window,
  waitUntil,
} from "./harness.mjs";
import { makeStudioTree } from "./studio_tree.mjs";

const { binary } = buildPaths();

const bundleCount = 3000;
const vendorCount = 30;
/** A scan of the whole tree completes with every bundle found; at this size it may take a while. */
const studioScan = {
  complete: new RegExp(`^Scan complete\\. ${bundleCount} plugins found\\.$`),
  timeout: 120000,
};
/** The counts of a scan of the whole tree: every plug-in, and installed, since it was found here. */
const fullCounts = /^3000 plugins · \d+ vendors? · 0 missing$/;

/** The ids of the running processes whose command line holds every one of `words`. */
function processesWith(...words) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let args;
    try {
      args = readFileSync(join("/proc", entry, "cmdline"), "utf8").split("\0");
    } catch {
      continue;
    }
    if (words.every((word) => args.includes(word))) found.push(Number(entry));
  }
  return found;
}

class StudioWindow extends Window {
  countsLine() {
    return this.app.execute(
      'const line = document.querySelector(".counts-line"); return line ? line.textContent : "";',
    );
  }

  /** Waits until the counts line matches a pattern, and fails with what it read last. */
  async expectCounts(pattern, message) {
    let last;
    try {
      await waitUntil(
        async () => {
          last = await this.countsLine();
          return pattern.test(last);
        },
        { message, timeout: 30000 },
      );
    } catch {
      assert.match(last, pattern, message);
    }
  }

  historyEntries() {
    return this.app.execute(
      'return [...document.getElementById("scan-history-select").options].map((option) => option.textContent)',
    );
  }
}

/** The scans stored in a data folder, as the command line lists them. */
function storedScans(dataDir) {
  return JSON.parse(execFileSync(binary, ["scans", "--data-dir", dataDir, "--json"], { encoding: "utf8" }));
}

describe("the local data", () => {
  let display;
  let desktop;
  let bus;
  let driver;
  let tree;
  const folders = [];
  const sessions = [];

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    driver = await startDriver({
      display: display.display,
      environment: { ...desktop.environment, ...bus.environment },
    });
    tree = temporaryFolder("rackward-e2e-studio-").toLowerCase();
    mkdirSync(tree, { recursive: true });
    folders.push(tree);
    makeStudioTree(tree, { bundleCount, vendorCount });
  });

  // The driver serves one session at a time: every test's windows close when it ends.
  afterEach(async () => {
    for (const session of sessions.splice(0)) await session.end().catch(() => {});
  });

  after(async () => {
    await driver?.stop();
    await bus?.stop();
    await display?.stop();
    desktop?.remove();
    for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  });

  async function openWindow(dataDir) {
    const app = await openApp(driver, { binary, dataDir });
    sessions.push(app);
    const window = new StudioWindow(app);
    await window.seeText(`Version ${appVersion}`);
    return { app, window };
  }

  async function close(app) {
    sessions.splice(sessions.indexOf(app), 1);
    await app.end();
  }

  function dataFolder() {
    const folder = temporaryFolder("rackward-e2e-data-");
    folders.push(folder);
    return folder;
  }

  test("twelve scans of a 3,000-bundle tree are all there after a restart", async () => {
    const dataDir = dataFolder();
    const first = await openWindow(dataDir);
    for (let scan = 0; scan < 12; scan += 1)
      await first.window.scanCustomFolder(tree, { firstScan: scan === 0, ...studioScan });
    const before = await first.window.historyEntries();
    assert.equal(before.length, 12);
    await close(first.app);

    const second = await openWindow(dataDir);
    await waitUntil(async () => (await second.window.historyEntries()).length === 12, {
      message: "the twelve scans to be listed",
      timeout: 30000,
    });
    assert.deepEqual(await second.window.historyEntries(), before);
    for (const entry of before) assert.match(entry, / · 3000 plugins · This computer$/);
    await second.window.expectCounts(fullCounts, "the newest scan to show");
    const stored = storedScans(dataDir);
    assert.equal(stored.length, 12);
    assert.ok(stored.every((scan) => scan.pluginCount === bundleCount && scan.thisComputer));
  });

  test("a scan reported complete survives the process being killed at once", async () => {
    const dataDir = dataFolder();
    const first = await openWindow(dataDir);
    await first.window.scanCustomFolder(tree, { firstScan: true, ...studioScan });
    await first.window.scanCustomFolder(tree, { firstScan: false, ...studioScan });
    const listed = await first.window.historyEntries();
    const [pid, ...others] = processesWith("--data-dir", dataDir).filter((candidate) =>
      readFileSync(join("/proc", String(candidate), "cmdline"), "utf8").startsWith(binary),
    );
    assert.ok(pid, "the window's process is found");
    assert.deepEqual(others, []);
    process.kill(pid, "SIGKILL");
    await waitUntil(() => processesWith("--data-dir", dataDir).length === 0, {
      message: "the killed window to be gone",
    });
    await close(first.app).catch(() => {});

    const stored = storedScans(dataDir);
    assert.equal(stored.length, 2);
    const second = await openWindow(dataDir);
    await waitUntil(async () => (await second.window.historyEntries()).length === 2, {
      message: "both scans to be listed",
      timeout: 30000,
    });
    assert.deepEqual(await second.window.historyEntries(), listed);
    await second.window.expectCounts(fullCounts, "the newest scan to show");
  });

  test("the scans and notes an earlier version kept in the page's storage are carried over once", async () => {
    const dataDir = dataFolder();
    const scan = {
      id: "2024-11-02T09:15:00.000Z",
      machineName: "Old Studio",
      platform: "Linux",
      scannedAt: "2024-11-02T09:15:00.000Z",
      updatedAt: "2024-11-02T09:15:00.000Z",
      deletedAt: "",
      plugins: [
        { name: "Tape Deck", vendor: "Quiet Audio", formats: ["VST3"], paths: ["/old/Tape Deck.vst3"] },
        { name: "Fuzz Box", vendor: "Loud Audio", formats: ["VST3"], paths: ["/old/Fuzz Box.vst3"] },
      ],
    };
    // What the earlier version left: its storage, with no database beside it.
    const earlier = await openWindow(dataDir);
    await earlier.app.execute(
      `localStorage.setItem("rackward-scan-history", JSON.stringify([arguments[0]]));
       localStorage.setItem("rackward-active-scan-id", arguments[0].id);
       localStorage.setItem("rackward-scan-options", JSON.stringify({ mode: "custom", includeFoldersText: "/old/VST3", excludeFoldersText: "" }));
       localStorage.setItem("rackward-notes", JSON.stringify({ "vendor:quiet audio": "Serial is in the 2019 mail." }));`,
      [scan],
    );
    await close(earlier.app);
    for (const name of readdirSync(dataDir).filter((entry) => entry.startsWith("rackward.sqlite3")))
      rmSync(join(dataDir, name));

    const upgraded = await openWindow(dataDir);
    await waitUntil(
      async () => (await upgraded.window.countsLine()) === "2 plugins · 2 vendors · 2 missing",
      {
        message: "the carried-over scan to show",
        timeout: 30000,
      },
    );
    assert.deepEqual(
      storedScans(dataDir).map((stored) => [stored.id, stored.machineName, stored.pluginCount]),
      [[scan.id, "Old Studio", 2]],
    );
    const values = await upgraded.app.settle('window.rackwardHost.invoke("read_stored_values")');
    assert.equal(
      values.value?.["rackward-scan-options"],
      JSON.stringify({ mode: "custom", includeFoldersText: "/old/VST3", excludeFoldersText: "" }),
    );
    await upgraded.window.clickText("Quiet Audio");
    await upgraded.window.seeText("Serial is in the 2019 mail.");
    // The note an earlier version kept in the clear is sealed once it is in the database.
    await waitUntil(
      async () => {
        const read = await upgraded.app.settle('window.rackwardHost.invoke("read_notes")');
        return /^rk2:/.test(read.value?.notes?.["vendor:quiet audio"] ?? "");
      },
      { message: "the carried-over note to be sealed" },
    );
    const kept = await upgraded.app.execute('return localStorage.getItem("rackward-scan-history")');
    assert.deepEqual(JSON.parse(kept), [scan], "the earlier version's storage is left as it was");

    // Deleting the carried-over scan is not undone by the old storage at the next start.
    await upgraded.window.press("Delete selected scan");
    await upgraded.window.press("Delete Scan");
    await upgraded.window.seeText("Deleted selected scan from history.");
    await close(upgraded.app);
    assert.deepEqual(storedScans(dataDir), []);
    const again = await openWindow(dataDir);
    await waitUntil(async () => (await again.window.historyEntries()).join() === "No scans yet", {
      message: "the history to stay empty",
    });
    assert.deepEqual(storedScans(dataDir), []);
  });
});
