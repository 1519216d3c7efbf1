// The everyday workflow in the real window: a custom-folder scan of a plug-in tree made here, the
// library it shows, search, vendor edits, notes, moving to the Trash, deleting scans and a restart.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import {
  appVersion,
  buildPaths,
  elementKey,
  keys,
  openApp,
  recordingDesktop,
  screenshotFolder,
  startDisplay,
  startDriver,
  startPrivateBus,
  temporaryFolder,
  Window,
  waitUntil,
  xpathLiteral,
} from "./harness.mjs";
import { makeStudioTree } from "./studio_tree.mjs";

const { binary, buildDir } = buildPaths();

// Each bundle: the format folder, the vendor folder, the bundle name, and what its Info.plist says.
const bundles = [
  {
    folder: "VST3",
    vendor: "FabFilter",
    file: "Pro-Q 3.vst3",
    name: "Pro-Q 3",
    id: "com.fabfilter.Pro-Q.3",
    version: "3.21",
  },
  {
    folder: "Components",
    vendor: "FabFilter",
    file: "Pro-Q 3.component",
    name: "Pro-Q 3",
    id: "com.fabfilter.Pro-Q.AU.3",
    version: "3.21",
  },
  {
    folder: "CLAP",
    vendor: "FabFilter",
    file: "Pro-C 2.clap",
    name: "Pro-C 2",
    id: "com.fabfilter.Pro-C.2",
    version: "2.16",
  },
  {
    folder: "VST3",
    vendor: "Valhalla DSP",
    file: "ValhallaRoom.vst3",
    name: "ValhallaRoom",
    id: "com.valhalladsp.ValhallaRoom",
    version: "2.0.1",
  },
  {
    folder: "VST",
    vendor: "Valhalla DSP",
    file: "ValhallaRoom.vst",
    name: "ValhallaRoom",
    id: "com.valhalladsp.ValhallaRoom.vst",
    version: "2.0.1",
  },
  {
    folder: "AAX",
    vendor: "Soundtoys",
    file: "EchoBoy.aaxplugin",
    name: "EchoBoy",
    id: "com.soundtoys.EchoBoy",
    version: "5.4",
  },
];

function infoPlist({ name, id, version }) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key>
  <string>${name}</string>
  <key>CFBundleIdentifier</key>
  <string>${id}</string>
  <key>CFBundleShortVersionString</key>
  <string>${version}</string>
</dict>
</plist>
`;
}

/**
 * A folder of plug-in bundles in several formats and vendor folders. The scan walks an extra
 * folder under its lower-case form, so the folder's own path is spelled in lower case.
 */
function makePluginTree() {
  const root = join(tmpdir().toLowerCase(), `rackward-e2e-plugins-${randomBytes(6).toString("hex")}`);
  mkdirSync(root);
  for (const bundle of bundles) {
    const contents = join(root, bundle.folder, bundle.vendor, bundle.file, "Contents");
    mkdirSync(contents, { recursive: true });
    writeFileSync(join(contents, "Info.plist"), infoPlist(bundle));
  }
  return root;
}

/** Every regular file under folder whose bytes hold text, in UTF-8 or in UTF-16 as WebKit stores it. */
function filesHolding(folder, text) {
  const forms = [Buffer.from(text, "utf8"), Buffer.from(text, "utf16le")];
  const found = [];
  for (const entry of readdirSync(folder, { recursive: true })) {
    const path = join(folder, String(entry));
    if (!statSync(path).isFile()) continue;
    const bytes = readFileSync(path);
    if (forms.some((form) => bytes.includes(form))) found.push(path);
  }
  return found;
}

/** The library window as a user sees it. */
class LibraryWindow extends Window {
  async search(text) {
    const field = await this.waitFor(
      `//input[@placeholder="Search plugins, vendors, websites..."]`,
      "search field",
    );
    // Clearing alone raises no input event, so an emptied field gets a key typed and deleted.
    await this.app.call("POST", `/element/${field}/clear`, {});
    await this.app.typeInto(field, text || ` ${keys.backspace}`);
    await waitUntil(
      async () => (await this.app.execute("return arguments[0].value", [{ [elementKey]: field }])) === text,
      {
        message: `the search field to read "${text}"`,
      },
    );
  }

  countsLine() {
    return this.app.execute('return document.querySelector(".counts-line").textContent');
  }

  /** Vendor sections as shown: name, count text and whether expanded. */
  groups() {
    return this.app.execute(`return [...document.querySelectorAll(".vendor-section")].map((section) => ({
      name: section.querySelector(".vendor-section__name").textContent,
      count: section.querySelector(".vendor-section__count").textContent,
    }))`);
  }

  /** The plug-in cards of one vendor section, as texts the user reads. */
  cardsOf(vendor) {
    return this.app.execute(
      `const section = [...document.querySelectorAll(".vendor-section")]
         .find((candidate) => candidate.querySelector(".vendor-section__name").textContent === arguments[0]);
       if (!section) return null;
       return [...section.querySelectorAll(".plugin-card")].map((card) => ({
         name: card.querySelector(".plugin-card__name").textContent,
         version: card.querySelector(".plugin-card__version").textContent,
         vendor: card.querySelector(".plugin-card__vendor span").textContent,
         edited: [...card.querySelectorAll(".plugin-card__vendor span")].some((span) => span.textContent === "Edited"),
         formats: [...card.querySelectorAll(".plugin-card__formats li")].map((tag) => tag.textContent),
         paths: [...card.querySelectorAll(".path-line")].map((line) => line.title),
       }));`,
      [vendor],
    );
  }

  /** The summary of a vendor's note once the stored notes are open, which follows the library at start. */
  summaryOnceOpened(vendor) {
    return waitUntil(() => this.summaryOf(vendor), { message: `the note summary of ${vendor}` });
  }

  cardXpath(name) {
    return `//article[contains(@class, "plugin-card")][.//h4[normalize-space(.)=${xpathLiteral(name)}]]`;
  }

  async toggleGroup(vendor) {
    await this.clickText(vendor);
  }

  /** The control that has keyboard focus, as the user reads it: its name and the card or group it is in. */
  focused() {
    return this.app.execute(`const element = document.activeElement;
      const card = element.closest(".plugin-card");
      const section = element.closest(".vendor-section");
      return {
        name: element.matches(".vendor-section__toggle")
          ? section.querySelector(".vendor-section__name").textContent
          : element.getAttribute("aria-label") || element.textContent.trim(),
        card: card ? card.querySelector(".plugin-card__name").textContent : null,
        group: section ? section.querySelector(".vendor-section__name").textContent : null,
      };`);
  }

  /** Waits for the keyboard focus to land on the expected control; it moves once dialogs have closed. */
  async expectFocus(expected, message = "the focus") {
    let last;
    try {
      await waitUntil(
        async () => {
          last = await this.focused();
          return JSON.stringify(last) === JSON.stringify(expected);
        },
        { message, timeout: 5000 },
      );
    } catch {
      assert.deepEqual(last, expected, message);
    }
  }

  historyEntries() {
    return this.app.execute(`const list = document.getElementById("scan-history-select");
      return { disabled: list.disabled, options: [...list.options].map((option) => option.textContent),
               selected: list.selectedIndex };`);
  }
}

describe("the library window", () => {
  let display;
  let desktop;
  let bus;
  let driver;
  let pluginTree;
  const dataDirs = [];
  const sessions = [];

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    driver = await startDriver({
      display: display.display,
      environment: { ...desktop.environment, ...bus.environment },
    });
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
    for (const folder of dataDirs) rmSync(folder, { recursive: true, force: true });
  });

  /** A fresh window on a fresh data folder, and a fresh plug-in tree. */
  async function freshWindow(dataDir = temporaryFolder("rackward-e2e-data-")) {
    if (!dataDirs.includes(dataDir)) dataDirs.push(dataDir);
    const app = await openApp(driver, { binary, dataDir });
    sessions.push(app);
    const window = new LibraryWindow(app);
    await window.seeText(`Version ${appVersion}`);
    return { window, app, dataDir };
  }

  async function close(app) {
    await app.end();
    sessions.splice(sessions.indexOf(app), 1);
  }

  function newPluginTree() {
    pluginTree = makePluginTree();
    dataDirs.push(pluginTree);
    return pluginTree;
  }

  test("a custom-folder scan shows the counts, the vendor groups and the plug-in cards", async () => {
    const { window, app } = await freshWindow();
    await window.seeText("Build your plugin backup in one scan.");
    await window.seeText("No plugin scan yet");
    assert.deepEqual(await window.historyEntries(), {
      disabled: true,
      options: ["No scans yet"],
      selected: 0,
    });

    const tree = newPluginTree();
    await window.scanCustomFolder(tree);
    await window.waitForStatus("Scan complete. 4 plugins found.");
    assert.equal(await window.countsLine(), "4 plugins · 3 vendors · 0 missing");
    assert.deepEqual(await window.groups(), [
      { name: "FabFilter", count: "2 plugins" },
      { name: "Soundtoys", count: "1 plugin" },
      { name: "Valhalla DSP", count: "1 plugin" },
    ]);
    assert.equal(await window.sees("Build your plugin backup in one scan."), false);
    assert.equal(await window.sees("No plugin scan yet"), false);
    const history = await window.historyEntries();
    assert.equal(history.options.length, 1);
    assert.match(history.options[0] ?? "", / · .+ · 4 plugins · This computer$/);

    assert.deepEqual(await window.cardsOf("FabFilter"), [], "a collapsed group shows no cards");
    await window.toggleGroup("FabFilter");
    await window.toggleGroup("Valhalla DSP");
    assert.deepEqual(await window.cardsOf("FabFilter"), [
      {
        name: "Pro-C 2",
        version: "Version: 2.16",
        vendor: "Vendor: FabFilter",
        edited: false,
        formats: ["CLAP"],
        paths: [join(tree, "CLAP", "FabFilter", "Pro-C 2.clap")],
      },
      {
        name: "Pro-Q 3",
        version: "Version: 3.21",
        vendor: "Vendor: FabFilter",
        edited: false,
        formats: ["VST3", "AU"],
        paths: [
          join(tree, "VST3", "FabFilter", "Pro-Q 3.vst3"),
          join(tree, "Components", "FabFilter", "Pro-Q 3.component"),
        ],
      },
    ]);
    const valhalla = await window.cardsOf("Valhalla DSP");
    assert.deepEqual(
      valhalla?.map((card) => [card.name, card.formats]),
      [["ValhallaRoom", ["VST3", "VST"]]],
    );
    await app.screenshot(join(screenshotFolder(buildDir), "library-view.png"));

    await window.toggleGroup("FabFilter");
    assert.deepEqual(await window.cardsOf("FabFilter"), []);
  });

  test("search narrows the view by name, vendor and domain, without regard to case", async () => {
    const { window } = await freshWindow();
    await window.scanCustomFolder(newPluginTree());
    await window.search("PRO-");
    assert.equal(await window.countsLine(), "2 plugins · 1 vendors · 0 missing");
    assert.deepEqual(
      (await window.groups()).map((group) => group.name),
      ["FabFilter"],
    );
    await window.search("valhalla");
    assert.equal(await window.countsLine(), "1 plugins · 1 vendors · 0 missing");
    await window.search("no such plugin");
    assert.equal(await window.countsLine(), "0 plugins · 0 vendors · 0 missing");
    assert.deepEqual(await window.groups(), []);
    await window.search("");
    assert.equal(await window.countsLine(), "4 plugins · 3 vendors · 0 missing");
  });

  test("a vendor edit moves the plug-in to its new group with the Edited badge, and a reset brings it back", async () => {
    const { window } = await freshWindow();
    await window.scanCustomFolder(newPluginTree());
    await window.toggleGroup("FabFilter");
    await window.press("Edit vendor", window.cardXpath("Pro-Q 3"));
    await window.seeText("Edit vendor name");
    await window.seeText("Scanner result: FabFilter");
    await window.type("Vendor name", "Quiet Audio", { replace: true });
    await window.press("Save vendor");
    await window.waitForStatus("Vendor name updated.");
    await window.expectFocus(
      { name: "Quiet Audio", card: null, group: "Quiet Audio" },
      "focus moves to the group the plug-in went to, not to the page",
    );
    assert.deepEqual(await window.groups(), [
      { name: "FabFilter", count: "1 plugin" },
      { name: "Quiet Audio", count: "1 plugin" },
      { name: "Soundtoys", count: "1 plugin" },
      { name: "Valhalla DSP", count: "1 plugin" },
    ]);
    assert.deepEqual(await window.cardsOf("FabFilter"), [], "every group is collapsed after a save");
    await window.toggleGroup("Quiet Audio");
    const [moved] = (await window.cardsOf("Quiet Audio")) ?? [];
    assert.equal(moved?.name, "Pro-Q 3");
    assert.equal(moved?.vendor, "Vendor: Quiet Audio");
    assert.equal(moved?.edited, true);

    await window.press("Edit vendor", window.cardXpath("Pro-Q 3"));
    await window.press("Reset");
    await window.waitForStatus("Vendor name reset.");
    await window.expectFocus({ name: "FabFilter", card: null, group: "FabFilter" });
    assert.deepEqual(
      (await window.groups()).map((group) => group.name),
      ["FabFilter", "Soundtoys", "Valhalla DSP"],
    );
    await window.toggleGroup("FabFilter");
    const names = (await window.cardsOf("FabFilter"))?.map((card) => [card.name, card.edited]);
    assert.deepEqual(names, [
      ["Pro-C 2", false],
      ["Pro-Q 3", false],
    ]);
  });

  test("a note saved on a vendor shows its summary while the group is expanded", async () => {
    const { window } = await freshWindow();
    await window.scanCustomFolder(newPluginTree());
    await window.press("Add vendor note", window.sectionXpath("FabFilter"));
    await window.seeText("Vendor reinstall info");
    assert.ok(
      await window
        .find(`//button[normalize-space(.)="Delete Note"][@disabled]`)
        .then((found) => found.length),
    );
    await window.clickText("License key");
    await window.type("License Key", "FF-1234-5678");
    await window.type("Additional Notes", "Installer is in the FabFilter account.");
    await window.press("Save Info");
    await window.waitForStatus("Reinstall info saved locally.");
    assert.equal(await window.summaryOf("FabFilter"), null, "no summary while collapsed");
    assert.equal(
      (await window.find(`${window.sectionXpath("FabFilter")}//button[@aria-label="Edit vendor note"]`))
        .length,
      1,
    );
    assert.equal(
      (await window.find(`${window.sectionXpath("Soundtoys")}//button[@aria-label="Add vendor note"]`))
        .length,
      1,
    );
    await window.toggleGroup("FabFilter");
    assert.equal(
      await window.summaryOf("FabFilter"),
      "Authentication: License key\nLicense key saved\nInstaller is in the FabFilter account.",
    );
  });

  test("moving a plug-in to the Trash removes it from the scan and its files into the desktop Trash", async () => {
    const { window } = await freshWindow();
    const tree = newPluginTree();
    await window.scanCustomFolder(tree);
    await window.toggleGroup("FabFilter");
    await window.press("Move plugin to Trash", window.cardXpath("Pro-Q 3"));
    await window.seeText("Move plugin to Trash?");
    await window.seeText("2 detected files");
    await window.press("Move to Trash");
    await window.waitForStatus('Moved "Pro-Q 3" to Trash.');
    await window.expectFocus(
      { name: "Edit vendor", card: "Pro-C 2", group: "FabFilter" },
      "focus moves to the neighbouring card, not to the page",
    );
    assert.equal(await window.countsLine(), "3 plugins · 3 vendors · 0 missing");
    assert.deepEqual(
      (await window.cardsOf("FabFilter"))?.map((card) => card.name),
      ["Pro-C 2"],
    );
    assert.equal(existsSync(join(tree, "VST3", "FabFilter", "Pro-Q 3.vst3")), false);
    assert.equal(existsSync(join(tree, "Components", "FabFilter", "Pro-Q 3.component")), false);
    const trashed = readdirSync(join(desktop.environment.XDG_DATA_HOME, "Trash", "files"));
    assert.ok(trashed.includes("Pro-Q 3.vst3"), `Trash holds ${trashed.join(", ")}`);
    assert.ok(trashed.includes("Pro-Q 3.component"), `Trash holds ${trashed.join(", ")}`);
  });

  test("Escape in the account dialog, at once or after Tab went round it, leaves the page where it was", async () => {
    const { window, app } = await freshWindow();
    const tree = temporaryFolder("rackward-e2e-tall-library-");
    dataDirs.push(tree);
    makeStudioTree(tree, { bundleCount: 60, vendorCount: 30 });
    await window.scanCustomFolder(tree);
    const [group] = await window.groups();
    await window.toggleGroup(group.name);
    // The invitation to back up sits under the top bar: scrolled to its top, the page is no longer at 0.
    const scrolled = await app.execute(`const prompt = document.querySelector(".backup-prompt");
      window.scrollTo(0, prompt.getBoundingClientRect().top + window.scrollY);
      return window.scrollY;`);
    assert.ok(scrolled > 0, `the page scrolled to ${scrolled}`);
    const scrollY = () => app.execute("return window.scrollY");
    // Where the focus is, as its place among the dialog's elements (-1 outside the dialog).
    const focusPlace = () =>
      app.execute(`const dialog = document.querySelector('[role="dialog"]');
        return [...dialog.querySelectorAll("*")].indexOf(document.activeElement);`);

    for (const tabRound of [false, true]) {
      await window.press("Back Up My Scans");
      await window.seeText("Create your Rackward account");
      if (tabRound) {
        await app.pressChord(keys.tab);
        const start = await focusPlace();
        let place;
        let presses = 0;
        do {
          await app.pressChord(keys.tab);
          place = await focusPlace();
          presses += 1;
          assert.notEqual(place, -1, `Tab ${presses} left the dialog`);
        } while (place !== start && presses < 40);
        assert.equal(place, start, "Tab came back round to where it started in the dialog");
        assert.ok(presses > 1, "the dialog holds more than one control");
        assert.equal(await scrollY(), scrolled);
      }

      await app.pressChord(keys.escape);
      await waitUntil(async () => !(await window.sees("Create your Rackward account")), {
        message: "the account dialog to close",
      });
      await window.expectFocus({ name: "Back Up My Scans", card: null, group: null });
      // WebKit moves the page to a lost caret on its next frame, after the focus has come back.
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await scrollY(), scrolled, tabRound ? "after Tab went round" : "at once");
    }
  });

  test("deleting the last scan brings back the onboarding", async () => {
    const { window } = await freshWindow();
    await window.scanCustomFolder(newPluginTree());
    await window.press("Delete selected scan");
    await window.seeText("Delete this scan?");
    await window.press("Delete Scan");
    await window.seeText("Deleted selected scan from history.");
    await window.seeText("Build your plugin backup in one scan.");
    await window.seeText("No plugin scan yet");
    assert.deepEqual(await window.historyEntries(), {
      disabled: true,
      options: ["No scans yet"],
      selected: 0,
    });
    assert.equal(await window.countsLine(), "0 plugins · 0 vendors · 0 missing");
    await window.expectFocus({ name: "Scan Plugins", card: null, group: null });
  });

  test("a restart keeps the history, the active scan and the notes", async () => {
    const first = await freshWindow();
    const tree = newPluginTree();
    await first.window.scanCustomFolder(tree);
    rmSync(join(tree, "AAX"), { recursive: true, force: true });
    await first.window.scanCustomFolder(tree, { firstScan: false });
    await first.window.waitForStatus("Scan complete. 3 plugins found.");
    const list = await first.window.find(
      `//select[@id="scan-history-select"]/option[contains(., "4 plugins")]`,
    );
    assert.equal(list.length, 1);
    await first.app.click(list[0]);
    // The plug-in that only the older scan holds is gone from this computer: it shows as missing.
    await waitUntil(async () => (await first.window.countsLine()) === "4 plugins · 3 vendors · 1 missing", {
      message: "the older scan to show",
    });
    await first.window.press("Add vendor note", first.window.sectionXpath("Soundtoys"));
    await first.window.type("Additional Notes", "Authorise in Soundtoys Product Manager.");
    await first.window.press("Save Info");
    await first.window.waitForStatus("Reinstall info saved locally.");
    const before = await first.window.historyEntries();
    await close(first.app);

    const second = await freshWindow(first.dataDir);
    await second.window.seeText("Soundtoys");
    assert.deepEqual(await second.window.historyEntries(), before);
    assert.equal(before.options.length, 2);
    assert.equal(before.selected, 1);
    assert.equal(await second.window.countsLine(), "4 plugins · 3 vendors · 1 missing");
    await second.window.toggleGroup("Soundtoys");
    assert.equal(
      await second.window.summaryOnceOpened("Soundtoys"),
      "Authorise in Soundtoys Product Manager.",
    );
  });

  test("a licence key in a note is nowhere in the clear under the data folder, and a damaged entry survives a save", async () => {
    const licence = "FF-SEAL-9876-5432";
    const first = await freshWindow();
    await first.window.scanCustomFolder(newPluginTree());
    await first.window.press("Add vendor note", first.window.sectionXpath("FabFilter"));
    await first.window.clickText("License key");
    await first.window.type("License Key", licence);
    await first.window.type("Additional Notes", "Installer is in the account area.");
    await first.window.press("Save Info");
    await first.window.waitForStatus("Reinstall info saved locally.");
    await close(first.app);

    assert.deepEqual(filesHolding(first.dataDir, licence), []);
    assert.deepEqual(filesHolding(first.dataDir, "Installer is in the account area."), []);
    assert.notDeepEqual(
      filesHolding(first.dataDir, "vendor:fabfilter"),
      [],
      "the search sees the stored note keys",
    );
    const dataFolder = join(desktop.environment.XDG_DATA_HOME, "rackward");
    const keyFiles = readdirSync(dataFolder).filter((name) => /^notes-[0-9a-f]{12}\.key$/.test(name));
    assert.notDeepEqual(keyFiles, [], "the key is in a key file of its own");
    for (const name of keyFiles) assert.equal(statSync(join(dataFolder, name)).mode & 0o777, 0o600);
    assert.equal(statSync(dataFolder).mode & 0o777, 0o700);

    // A restart opens the note; then one stored entry is damaged as a disk error would.
    const second = await freshWindow(first.dataDir);
    await second.window.toggleGroup("FabFilter");
    assert.equal(
      await second.window.summaryOnceOpened("FabFilter"),
      "Authentication: License key\nLicense key saved\nInstaller is in the account area.",
    );
    const { value: damaged } = await second.app.settle(`(async () => {
      const { notes } = await window.rackwardHost.invoke("read_notes");
      const sealed = notes["vendor:fabfilter"];
      const damaged = sealed.slice(0, 30) + (sealed[30] === "A" ? "B" : "A") + sealed.slice(31);
      await window.rackwardHost.invoke("change_notes", {
        put: { "vendor:soundtoys": damaged },
        remove: [],
        noteUpdatedAt: {},
      });
      return damaged;
    })()`);
    await close(second.app);

    const third = await freshWindow(first.dataDir);
    // The window says which note does not open once the notes are read; the notice comes above the
    // library, so the test waits for it before it clicks into the library.
    await third.window.seeText("1 reinstall note cannot be opened. Rackward keeps it as it is.");
    await third.window.press("Add vendor note", third.window.sectionXpath("Valhalla DSP"));
    await third.window.type("Additional Notes", "Room presets are in the cloud.");
    await third.window.press("Save Info");
    await third.window.waitForStatus("Reinstall info saved locally.");
    const { value: stored } = await third.app.settle(
      'window.rackwardHost.invoke("read_notes").then((read) => read.notes)',
    );
    assert.equal(stored["vendor:soundtoys"], damaged, "the damaged entry is kept byte for byte");
    assert.deepEqual(Object.keys(stored).sort(), [
      "vendor:fabfilter",
      "vendor:soundtoys",
      "vendor:valhalla dsp",
    ]);
    assert.ok(Object.values(stored).every((entry) => /^rk2:[0-9a-f]{12}:/.test(entry)));
    await third.window.toggleGroup("Soundtoys");
    assert.equal(await third.window.summaryOf("Soundtoys"), null, "the damaged note is not shown");
  });
});
