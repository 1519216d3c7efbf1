// The default scan on Linux in the real window: plug-ins installed where Linux hosts look for them
// in the user's home folder, LV2 bundles among them, are found without adding any folder, and
// nothing lands in ~/Library.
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

/**
 * A VST3 bundle, a single-file CLAP, a shared-object VST and an LV2 bundle in the home folder's
 * plug-in folders, and an LV2 folder of presets only, which is no plug-in.
 */
function installPlugins(home) {
  const bundle = join(home, ".vst3", "Echo Room.vst3", "Contents");
  writeFile(join(bundle, "x86_64-linux", "Echo Room.so"), "vst3 module");
  writeFile(join(bundle, "Resources", "moduleinfo.json"), '{"Vendor": "Valhalla DSP", "Version": "2.0.1"}');
  writeFile(join(home, ".clap", "Fuzz Box.clap"), "clap module");
  writeFile(join(home, ".vst", "Tape Deck.so"), "vst module");
  const lv2 = join(home, ".lv2");
  writeFile(
    join(lv2, "room.lv2", "manifest.ttl"),
    `@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<urn:quietlab:room> a lv2:Plugin ; lv2:binary <room.so> ; rdfs:seeAlso <room.ttl> .`,
  );
  writeFile(
    join(lv2, "room.lv2", "room.ttl"),
    `@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix foaf: <http://xmlns.com/foaf/0.1/> .
<urn:quietlab:room> doap:name "Plate Room" ; doap:maintainer [ foaf:name "Quiet Lab" ] .`,
  );
  writeFile(join(lv2, "room.lv2", "room.so"), "lv2 module");
  writeFile(
    join(lv2, "Room Presets.lv2", "manifest.ttl"),
    `<urn:preset:long> a <http://lv2plug.in/ns/ext/presets#Preset> ;
  <http://lv2plug.in/ns/lv2core#appliesTo> <urn:quietlab:room> .`,
  );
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
    const noHostPaths = { VST3_PATH: "", VST_PATH: "", LXVST_PATH: "", CLAP_PATH: "", LV2_PATH: "" };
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

  test("finds the VST3, CLAP, VST and LV2 plug-ins in the home folder without any added folder", async () => {
    app = await openApp(driver, { binary, dataDir });
    const window = new Window(app);
    await window.seeText("Version 0.1.3");
    await window.press("Scan My Plugins");
    await window.seeText("Choose scan settings");
    await window.clickText("Default scan");
    await window.press("Start scan");
    await waitUntil(async () => (await window.statusLine()) === "Scan complete. 4 plugins found.", {
      message: "the scan to find four plug-ins",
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
        return shown.length === 4 ? shown : undefined;
      },
      { message: "four plug-in cards" },
    );
    const home = desktop.environment.HOME;
    assert.deepEqual(cards.toSorted(), [
      ["Echo Room", "VST3", join(home, ".vst3", "Echo Room.vst3")],
      ["Fuzz Box", "CLAP", join(home, ".clap", "Fuzz Box.clap")],
      ["Plate Room", "LV2", join(home, ".lv2", "room.lv2")],
      ["Tape Deck", "VST", join(home, ".vst", "Tape Deck.so")],
    ]);
    assert.ok(
      groups.includes("Valhalla DSP"),
      `the VST3 bundle's module information names its vendor: ${groups}`,
    );
    assert.ok(groups.includes("Quiet Lab"), `the LV2 bundle's maintainer is its vendor: ${groups}`);
    assert.equal(existsSync(join(home, "Library")), false, "nothing is written under ~/Library");
  });
});
