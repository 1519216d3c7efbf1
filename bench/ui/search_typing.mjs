// How long a keystroke in the search field takes to reach the screen, in the real window, with a
// library of 3,000 plug-ins from 400 vendors: from the input event to the committed page, and to
// the next drawn frame. Prints the figures; asserts nothing.
//
//   RACKWARD_BINARY=build/release/rackward RACKWARD_BUILD_DIR=build/release node bench/ui/search_typing.mjs
import { rmSync } from "node:fs";
import {
  appVersion,
  buildPaths,
  openApp,
  startDisplay,
  startDriver,
  temporaryFolder,
  waitUntil,
} from "../../tests/e2e/harness.mjs";

const pluginCount = 3000;
const vendorCount = 400;
const rounds = 8;
const typed = [
  "p",
  "pl",
  "plu",
  "plug",
  "plugi",
  "plugin",
  "plugin ",
  "plugin 1",
  "plugin 12",
  "plugin 1",
  "plugin",
  "plu",
  "",
];

function largeHistory() {
  const time = "2025-01-01T00:00:00.000Z";
  const plugins = Array.from({ length: pluginCount }, (_, index) => {
    const vendor = `Vendor ${String(index % vendorCount).padStart(3, "0")} Audio`;
    return {
      name: `Plugin ${index} ${["Compressor", "Reverb", "Delay", "Synth", "EQ"][index % 5]}`,
      vendor,
      manualVendor: "",
      originalVendor: vendor,
      vendorDomain: "",
      reinstallUrl: "",
      vendorConfidence: 0.9,
      vendorSources: ["bundle identifier"],
      rawVendor: vendor,
      machineName: "Bench",
      platform: "Linux",
      lastScannedAt: time,
      versions: ["1.0.0"],
      formats: ["VST3", "CLAP"],
      paths: [`/usr/lib/vst3/${vendor}/Plugin ${index}.vst3`, `/usr/lib/clap/${vendor}/Plugin ${index}.clap`],
    };
  });
  return [
    {
      id: time,
      machineName: "Bench",
      platform: "Linux",
      scannedAt: time,
      updatedAt: time,
      deletedAt: null,
      plugins,
    },
  ];
}

const measure = `
const [typed, rounds, done] = arguments;
(async () => {
  const input = document.querySelector('input[type="search"]');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const committed = [];
  const drawn = [];
  for (let round = 0; round < rounds; round += 1) {
    for (const text of typed) {
      await frame();
      const started = performance.now();
      setValue.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      committed.push(performance.now() - started);
      await frame();
      drawn.push(performance.now() - started);
    }
  }
  done({ committed, drawn, sections: document.querySelectorAll(".vendor-section").length });
})();`;

function figures(label, samples) {
  const sorted = [...samples].sort((left, right) => left - right);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
  const mean = sorted.reduce((sum, value) => sum + value, 0) / sorted.length;
  const format = (value) => `${value.toFixed(1)} ms`;
  console.log(
    `${label}: mean ${format(mean)}, median ${format(at(0.5))}, p95 ${format(at(0.95))}, max ${format(at(1))} (${sorted.length} keystrokes)`,
  );
}

const { binary } = buildPaths();
const display = await startDisplay();
const driver = await startDriver({ display: display.display });
const dataDir = temporaryFolder("rackward-bench-");
let app;
try {
  app = await openApp(driver, { binary, dataDir });
  await app.waitForText(`Version ${appVersion}`);
  const history = largeHistory();
  const written = await app.settle(
    'window.rackwardHost.invoke("change_scan_history", { put: [arguments[0]], remove: [], activeScanId: arguments[1] })',
    [JSON.stringify(history[0]), history[0].id],
  );
  if (written.error) throw new Error(`the history was not stored: ${written.error}`);
  await app.execute("location.reload();");
  await waitUntil(
    async () =>
      (await app.execute(
        'const line = document.querySelector(".counts-line"); return line && line.textContent',
      )) === `${pluginCount} plugins · ${vendorCount} vendors · 0 missing`,
    { message: "the large library to show", timeout: 60000 },
  );
  const result = await app.executeAsync(measure, [typed, rounds]);
  console.log(
    `search typing with ${pluginCount} plug-ins in ${vendorCount} vendor groups (${result.sections} sections on the page after the last keystroke)`,
  );
  figures("input event to committed page", result.committed);
  figures("input event to next frame", result.drawn);
} finally {
  await app?.end().catch(() => {});
  await driver.stop();
  await display.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
