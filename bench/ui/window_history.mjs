// The window with a studio's library and history, under a virtual display. Prints three figures
// beside their yardsticks; asserts nothing:
//   - a scan of a 3,000-bundle tree, from pressing "Start scan" to the next frame drawn with the new
//     library, beside the bare `scan_plugins` call on the same tree from the same page;
//   - process start to first contentful paint with a history of 50 such scans, beside an empty one;
//   - the memory of the window's processes (the application and its web processes) with that
//     history shown, beside an empty one.
//
//   RACKWARD_BINARY=… RACKWARD_START_RECORDER=… node bench/ui/window_history.mjs
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import {
  AppSession,
  appVersion,
  startDisplay,
  startDriver,
  temporaryFolder,
  Window,
  waitUntil,
} from "../../tests/e2e/harness.mjs";
import { makeStudioTree } from "../../tests/e2e/studio_tree.mjs";

const bundleCount = 3000;
const vendorCount = 30;
const historyLength = 50;
const scanRuns = 3;
const startRuns = 5;

const binary = process.env.RACKWARD_BINARY;
const recorder = process.env.RACKWARD_START_RECORDER;
if (!binary || !recorder) throw new Error("RACKWARD_BINARY and RACKWARD_START_RECORDER must be set");

function median(values) {
  const sorted = [...values].sort((left, right) => left - right);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function line(label, values, unit) {
  const runs = values.map((value) => value.toFixed(0)).join(", ");
  return `  ${label.padEnd(22)} ${median(values).toFixed(0).padStart(7)} ${unit}  (runs: ${runs})`;
}

function ratio(measured, yardstick, goal) {
  return `  ${"ratio".padEnd(22)} ${(median(measured) / median(yardstick)).toFixed(2).padStart(7)}     (goal at most ${goal})`;
}

/** Opens the window through the start recorder, so that the process's start time is known. */
async function openRecorded(driver, dataDir, startFile) {
  const response = await fetch(`${driver.base}/session`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": {
            binary: recorder,
            args: [startFile, binary, "--automation", "--data-dir", dataDir],
          },
        },
      },
    }),
  });
  const created = await response.json();
  if (!response.ok) throw new Error(`the window did not open: ${created.value?.message}`);
  return new AppSession(driver.base, created.value.sessionId);
}

const countsLine =
  'const line = document.querySelector(".counts-line"); return line ? line.textContent : "";';
/** The counts line of an empty history. */
const emptyCounts = "^(0 plugins .*)?$";
/** The counts of a scan of the whole tree; the vendors are as the scanner reads them. */
const fullCounts = `^${bundleCount} plugins · \\d+ vendors? · 0 missing$`;

/** Kibibytes of resident memory of the process and every process below it. */
function residentTree(pid) {
  const children = new Map();
  const resident = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(join("/proc", entry, "status"), "utf8");
      const parent = Number(/^PPid:\s+(\d+)/m.exec(status)?.[1]);
      resident.set(Number(entry), Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0));
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {}
  }
  let total = 0;
  const pending = [pid];
  while (pending.length > 0) {
    const next = pending.pop();
    total += resident.get(next) ?? 0;
    pending.push(...(children.get(next) ?? []));
  }
  return total;
}

/** The id of the application's process for a data folder. */
function applicationProcess(dataDir) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const args = readFileSync(join("/proc", entry, "cmdline"), "utf8").split("\0");
      if (args[0] === binary && args.includes(dataDir)) return Number(entry);
    } catch {}
  }
  throw new Error(`no window process for ${dataDir}`);
}

/** One start over a data folder: first paint, library painted, and memory once settled. */
async function measureStart(driver, dataDir, expectedCounts) {
  const folder = temporaryFolder("rackward-bench-start-");
  const startFile = join(folder, "started");
  let session;
  try {
    session = await openRecorded(driver, dataDir, startFile);
    const painted = await waitUntil(
      () =>
        session.execute(`const paint = performance.getEntriesByName("first-contentful-paint")[0];
          return paint ? performance.timeOrigin + paint.startTime : null;`),
      { message: "the first contentful paint", timeout: 60000 },
    );
    await waitUntil(async () => new RegExp(expectedCounts).test(await session.execute(countsLine)), {
      message: `the counts to read ${expectedCounts}`,
      timeout: 60000,
    });
    const started = Number.parseFloat(readFileSync(startFile, "utf8"));
    await sleep(2000);
    return { paint: painted - started, memory: residentTree(applicationProcess(dataDir)) / 1024 };
  } finally {
    await session?.end().catch(() => {});
    rmSync(folder, { recursive: true, force: true });
  }
}

const measureScan = `
const [countsPattern, done] = arguments;
const expectedCounts = new RegExp(countsPattern);
(async () => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent.trim() === "Start scan");
  const entries = () =>
    [...document.getElementById("scan-history-select").options].filter((option) => option.value !== "").length;
  const counts = () => document.querySelector(".counts-line")?.textContent ?? "";
  const before = entries();
  const started = performance.now();
  button.click();
  while (!(entries() === before + 1 && expectedCounts.test(counts()))) await frame();
  await frame();
  done(performance.now() - started);
})();`;

const bareScan = `
const [folder, done] = arguments;
(async () => {
  const started = performance.now();
  const found = await window.rackwardHost.invoke("scan_plugins", { options: { includePaths: [folder], excludePaths: [] } });
  done({ milliseconds: performance.now() - started, count: found.length });
})();`;

const display = await startDisplay();
const driver = await startDriver({
  display: display.display,
  environment: { RACKWARD_SITE_URL: "http://127.0.0.1:9", RACKWARD_CLOUD_URL: "http://127.0.0.1:9" },
});
const tree = temporaryFolder("rackward-bench-tree-").toLowerCase();
mkdirSync(tree, { recursive: true });
const scanData = temporaryFolder("rackward-bench-scans-");
const emptyData = temporaryFolder("rackward-bench-empty-");
const fullData = temporaryFolder("rackward-bench-full-");
try {
  makeStudioTree(tree, { bundleCount, vendorCount });

  // The scan, through the window and bare.
  const scanFolder = temporaryFolder("rackward-bench-scan-start-");
  const app = await openRecorded(driver, scanData, join(scanFolder, "started"));
  const window = new Window(app);
  const windowScans = [];
  const bareScans = [];
  try {
    await app.waitForText(`Version ${appVersion}`);
    for (let run = 0; run < scanRuns; run += 1) {
      const bare = await app.executeAsync(bareScan, [tree]);
      bareScans.push(bare.milliseconds);
      await window.press(run === 0 ? "Scan My Plugins" : "Re-scan Plugins");
      await window.seeText("Choose scan settings");
      await window.clickText("Custom folders");
      await window.type("Include these folders", tree, { replace: true });
      windowScans.push(await app.executeAsync(measureScan, [fullCounts]));
      await waitUntil(async () => /^Scan complete\./.test(await window.statusLine()), {
        message: "the scan to be stored",
        timeout: 60000,
      });
      if (run === 0) await window.press("Maybe later");
    }
    // The stored scan, as the history's 50 copies.
    const active = await app.settle('window.rackwardHost.invoke("read_active_scan")');
    const scan = active.value.scan;
    for (let index = 0; index < historyLength; index += 1) {
      const time = new Date(Date.UTC(2025, 0, 1) + index * 3600000).toISOString();
      const copy = JSON.stringify({ ...scan, id: time, scannedAt: time, updatedAt: time });
      execFileSync(binary, ["invoke", "--data-dir", fullData, "change_scan_history", "-"], {
        input: JSON.stringify({ put: [copy], remove: [] }),
      });
    }
  } finally {
    await app.end().catch(() => {});
    rmSync(scanFolder, { recursive: true, force: true });
  }

  // The start, alternately over the empty and the full history, after one untimed start of each.
  await measureStart(driver, emptyData, emptyCounts);
  await measureStart(driver, fullData, fullCounts);
  const empty = [];
  const full = [];
  for (let run = 0; run < startRuns; run += 1) {
    empty.push(await measureStart(driver, emptyData, emptyCounts));
    full.push(await measureStart(driver, fullData, fullCounts));
  }

  console.log(`"Start scan" to the drawn library, ${bundleCount} bundles (median of ${scanRuns}):`);
  console.log(line("window", windowScans, "ms"));
  console.log(line("bare scan_plugins", bareScans, "ms"));
  console.log(ratio(windowScans, bareScans, 1.5));
  console.log(
    `process start to first contentful paint, ${historyLength} scans of ${bundleCount} (median of ${startRuns}):`,
  );
  console.log(
    line(
      "full history",
      full.map((run) => run.paint),
      "ms",
    ),
  );
  console.log(
    line(
      "empty history",
      empty.map((run) => run.paint),
      "ms",
    ),
  );
  console.log(
    ratio(
      full.map((run) => run.paint),
      empty.map((run) => run.paint),
      1.2,
    ),
  );
  console.log(`resident memory of the window's processes, library shown (median of ${startRuns}):`);
  console.log(
    line(
      "full history",
      full.map((run) => run.memory),
      "MiB",
    ),
  );
  console.log(
    line(
      "empty history",
      empty.map((run) => run.memory),
      "MiB",
    ),
  );
  console.log(
    ratio(
      full.map((run) => run.memory),
      empty.map((run) => run.memory),
      1.3,
    ),
  );
} finally {
  await driver.stop();
  await display.stop();
  for (const folder of [tree, scanData, emptyData, fullData])
    rmSync(folder, { recursive: true, force: true });
}
