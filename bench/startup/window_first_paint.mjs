// From the start of the process to the first contentful paint of the window, under a virtual
// display: the application, and beside it the same window shell on an empty page, measured
// alternately in the same run (median of 5 each, after one untimed start of each). Prints the
// figures; asserts nothing.
//
//   RACKWARD_BINARY=… RACKWARD_EMPTY_PAGE_BINARY=… RACKWARD_START_RECORDER=… node window_first_paint.mjs
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import {
  AppSession,
  startDisplay,
  startDriver,
  temporaryFolder,
  waitUntil,
} from "../../tests/e2e/harness.mjs";

const runs = 5;
const goal = 1.2;

const binary = process.env.RACKWARD_BINARY;
const emptyPage = process.env.RACKWARD_EMPTY_PAGE_BINARY;
const recorder = process.env.RACKWARD_START_RECORDER;
if (!binary || !emptyPage || !recorder) {
  throw new Error("RACKWARD_BINARY, RACKWARD_EMPTY_PAGE_BINARY and RACKWARD_START_RECORDER must be set");
}

const firstPaintTime = `
const paint = performance.getEntriesByName("first-contentful-paint")[0];
return paint ? performance.timeOrigin + paint.startTime : null;`;

// One start of program in a fresh data folder: milliseconds from its start to its first paint.
async function timeFirstPaint(driver, program) {
  const folder = temporaryFolder("rackward-bench-paint-");
  const startFile = join(folder, "started");
  let session;
  try {
    const response = await fetch(`${driver.base}/session`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": {
              binary: recorder,
              args: [startFile, program, "--automation", "--data-dir", join(folder, "data")],
            },
          },
        },
      }),
    });
    const created = await response.json();
    if (!response.ok) throw new Error(`the window did not open: ${created.value?.message}`);
    session = new AppSession(driver.base, created.value.sessionId);
    const painted = await waitUntil(() => session.execute(firstPaintTime), {
      message: "the first contentful paint",
    });
    return painted - Number.parseFloat(readFileSync(startFile, "utf8"));
  } finally {
    await session?.end().catch(() => {});
    rmSync(folder, { recursive: true, force: true });
  }
}

function median(values) {
  const sorted = [...values].sort((left, right) => left - right);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const display = await startDisplay();
// The app's start-up calls to the maker's site go to a closed loopback port, not to the network.
const driver = await startDriver({
  display: display.display,
  environment: { RACKWARD_SITE_URL: "http://127.0.0.1:9", RACKWARD_CLOUD_URL: "http://127.0.0.1:9" },
});
try {
  await timeFirstPaint(driver, binary);
  await timeFirstPaint(driver, emptyPage);
  const application = [];
  const empty = [];
  for (let run = 0; run < runs; run += 1) {
    application.push(await timeFirstPaint(driver, binary));
    empty.push(await timeFirstPaint(driver, emptyPage));
  }
  const format = (values) =>
    `${median(values).toFixed(0).padStart(6)} ms  (runs: ${values.map((value) => value.toFixed(0)).join(", ")})`;
  console.log(`process start to first contentful paint (median of ${runs}):`);
  console.log(`  application: ${format(application)}`);
  console.log(`  empty page:  ${format(empty)}`);
  console.log(
    `  ratio:       ${(median(application) / median(empty)).toFixed(2).padStart(6)}     (goal at most ${goal})`,
  );
} finally {
  await driver.stop();
  await display.stop();
}
