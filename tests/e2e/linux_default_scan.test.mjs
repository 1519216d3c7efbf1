// The default scan on Linux in the real window: plug-ins installed where Linux hosts look for them
// in the user's home folder are found without adding any folder, and nothing lands in ~/Library.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  buildPaths,
  openApp,
  recordingDesktop,
  startDisplay,
  startDriver,
  temporaryFolder,
  Window,
  waitUntil,
} from "./harness.mjs";

const { binary } = buildPaths();

function writeFile(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

/** A VST3 bundle, a single-file CLAP and a shared-object VST in the home folder's plug-in folders. */
function installPlugins(home) {
  const bundle = join(home, ".vst3", "Echo Room.vst3", "Contents");
  writeFile(join(bundle, "x86_64-linux", "Echo Room.so"), "vst3 module");
  writeFile(join(bundle, "Resources", "moduleinfo.json"), '{"Vendor": "Valhalla DSP", "Version": "2.0.1"}');
  writeFile(join(home, ".clap", "Fuzz Box.clap"), "clap module");
  writeFile(join(home, ".vst", "Tape Deck.so"), "vst module");
}

describe("the default scan on Linux", () => {
  let display;
  let desktop;
  let driver;
  let app;
  const dataDir = temporaryFolder("rackward-e2e-data-");

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    installPlugins(desktop.environment.HOME);
    const noHostPaths = { VST3_PATH: "", VST_PATH: "", LXVST_PATH: "", CLAP_PATH: "" };
    driver = await startDriver({
      display: display.display,
      environment: { ...desktop.environment, ...noHostPaths },
    });
  });

  after(async () => {
    await app?.end().catch(() => {});
    await driver?.stop();
    await display?.stop();
    desktop?.remove();
  });

  test("finds the VST3, CLAP and VST plug-ins in the home folder without any added folder", async () => {
    app = await openApp(driver, { binary, dataDir });
    const window = new Window(app);
    await window.seeText("Version 0.1.3");
    await window.press("Scan My Plugins");
    await window.seeText("Choose scan settings");
    await window.clickText("Default scan");
    await window.press("Start scan");
    await waitUntil(async () => (await window.statusLine()) === "Scan complete. 3 plugins found.", {
      message: "the scan to find three plug-ins",
      timeout: 60000,
    });
    await window.seeText("Your plugin library is ready.");
    await window.press("Maybe later");

    const groups = await app.execute(
      'return [...document.querySelectorAll(".vendor-section__name")].map((name) => name.textContent)',
    );
    for (const group of groups) await app.click(await app.waitForText(group));
    const cards = await waitUntil(
      async () => {
        const shown = await app.execute(`return [...document.querySelectorAll(".plugin-card")].map((card) =>
          [card.querySelector(".plugin-card__name").textContent,
           [...card.querySelectorAll(".plugin-card__formats li")].map((tag) => tag.textContent).join(" "),
           [...card.querySelectorAll(".path-line")].map((line) => line.title).join(" ")])`);
        return shown.length === 3 ? shown : undefined;
      },
      { message: "three plug-in cards" },
    );
    const home = desktop.environment.HOME;
    assert.deepEqual(cards.toSorted(), [
      ["Echo Room", "VST3", join(home, ".vst3", "Echo Room.vst3")],
      ["Fuzz Box", "CLAP", join(home, ".clap", "Fuzz Box.clap")],
      ["Tape Deck", "VST", join(home, ".vst", "Tape Deck.so")],
    ]);
    assert.ok(
      groups.includes("Valhalla DSP"),
      `the VST3 bundle's module information names its vendor: ${groups}`,
    );
    assert.equal(existsSync(join(home, "Library")), false, "nothing is written under ~/Library");
  });
});
