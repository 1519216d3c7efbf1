// The move to a new computer of the same kind, in the real window: the old Linux computer's scan
// shows as missing what is not on this computer, as installed what is on disk at its old place or
// in this computer's own scan, and Reinstall All walks exactly the missing plug-ins.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  appVersion,
  buildPaths,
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

const { binary, buildDir } = buildPaths();

function writeFile(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

/** A VST3 bundle whose Info.plist names the plug-in. */
function makeBundle(path, name) {
  writeFile(
    join(path, "Contents", "Info.plist"),
    `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleName</key><string>${name}</string>
  <key>CFBundleIdentifier</key><string>com.example.${name.replaceAll(" ", "")}</string>
  <key>CFBundleShortVersionString</key><string>1.0</string>
</dict></plist>
`,
  );
}

function libraryPlugin(name, vendor, path) {
  return {
    name,
    vendor,
    manualVendor: "",
    originalVendor: "",
    vendorDomain: "",
    reinstallUrl: "",
    vendorConfidence: 0.9,
    vendorSources: [],
    rawVendor: vendor,
    machineName: "Old Studio",
    platform: "Linux",
    lastScannedAt: "2025-02-01T10:00:00.000Z",
    versions: ["1.0"],
    formats: [path.endsWith(".clap") ? "CLAP" : "VST3"],
    paths: [path],
  };
}

/** The old computer's scan: another Linux computer, with a machine id of its own. */
function oldComputerScan(oldPaths) {
  return {
    id: "2025-02-01T10:00:00.000Z",
    machineName: "Old Studio",
    platform: "Linux",
    machineId: "fedcba9876543210fedcba9876543210",
    scannedAt: "2025-02-01T10:00:00.000Z",
    updatedAt: "2025-02-01T10:00:00.000Z",
    deletedAt: null,
    plugins: [
      libraryPlugin("Echo Room", "Valhalla DSP", oldPaths.echoRoom),
      libraryPlugin("Fuzz Box", "Quiet Audio", oldPaths.fuzzBox),
      libraryPlugin("Plate Hall", "Valhalla DSP", oldPaths.plateHall),
      libraryPlugin("Tape Deck", "Quiet Audio", oldPaths.tapeDeck),
    ],
  };
}

class NewComputerWindow extends Window {
  countsLine() {
    return this.app.execute('return document.querySelector(".counts-line").textContent');
  }

  async waitForCounts(text) {
    await waitUntil(async () => (await this.countsLine()) === text, {
      message: `the counts to read "${text}"`,
      timeout: 30000,
    });
  }

  /** Writes the old computer's scan into the window's storage and opens the page again on it. */
  async seedScan(scan) {
    await this.app.execute(
      `localStorage.setItem("rackward-scan-history", JSON.stringify([arguments[0]]));
       localStorage.setItem("rackward-active-scan-id", arguments[0].id);`,
      [scan],
    );
    await this.app.call("POST", "/refresh", {});
  }

  /** Opens every collapsed vendor group. */
  async expandAll() {
    const names = await this.app.execute(
      `return [...document.querySelectorAll(".vendor-section")]
         .filter((section) => !section.querySelector(".plugin-card"))
         .map((section) => section.querySelector(".vendor-section__name").textContent)`,
    );
    for (const name of names) await this.clickText(name);
  }

  /** Each plug-in card's name and its last button: "Installed" or "Reinstall". */
  marks() {
    return this.app.execute(`return Object.fromEntries([...document.querySelectorAll(".plugin-card")].map((card) => {
      const buttons = card.querySelectorAll(".plugin-card__actions button");
      return [card.querySelector(".plugin-card__name").textContent, buttons[buttons.length - 1].textContent.trim()];
    }))`);
  }

  historyEntries() {
    return this.app.execute(
      'return [...document.getElementById("scan-history-select").options].map((option) => option.textContent)',
    );
  }

  /** The machine card's heading, its platform line, and whether it marks the scan as this computer's. */
  machineCard() {
    return this.app.execute(`const card = document.querySelector(".machine-card");
      const platform = card.querySelector(".machine-card__platform");
      return { name: card.querySelector(".machine-card__name").textContent,
               platform: platform.firstChild.textContent,
               marked: [...platform.children].some((mark) => mark.textContent === "This computer") };`);
  }

  async chooseScanOf(machineName) {
    const [option] = await this.find(
      `//select[@id="scan-history-select"]/option[contains(., ${xpathLiteral(` · ${machineName} · `)})]`,
    );
    assert.ok(option, `a history entry of ${machineName}`);
    await this.app.click(option);
  }

  wizardXpath() {
    return `//div[@role="dialog"][.//h2[normalize-space(.)="Reinstall Wizard"]]`;
  }

  /** The wizard's count and its plug-ins by vendor group, once every group is open. */
  async wizardList() {
    const groups = await this.app.execute(
      'return [...document.querySelectorAll(".wizard-group__name")].map((name) => name.textContent)',
    );
    for (const group of groups) await this.clickText(group, this.wizardXpath());
    return this.app.execute(`return {
      count: document.querySelector(".wizard-count__number").textContent,
      groups: [...document.querySelectorAll(".wizard-group")].map((group) => [
        group.querySelector(".wizard-group__name").textContent,
        group.querySelector(".wizard-group__count").textContent,
        [...group.querySelectorAll(".wizard-plugin strong")].map((name) => name.textContent),
      ]),
    }`);
  }
}

describe("a new computer of the same kind", () => {
  let display;
  let desktop;
  let bus;
  let driver;
  let app;
  const folders = [];

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    const noHostPaths = { VST3_PATH: "", VST_PATH: "", LXVST_PATH: "", CLAP_PATH: "" };
    driver = await startDriver({
      display: display.display,
      environment: { ...desktop.environment, ...bus.environment, ...noHostPaths },
    });
  });

  after(async () => {
    await app?.end().catch(() => {});
    await driver?.stop();
    await bus?.stop();
    await display?.stop();
    desktop?.remove();
    for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  });

  test("shows what is not here as missing, and counts what is on disk or in this computer's scan as installed", async () => {
    // The scan walks an extra folder under its lower-case form, so the folder is spelled so.
    const root = join(tmpdir().toLowerCase(), `rackward-e2e-new-computer-${randomBytes(6).toString("hex")}`);
    folders.push(root);
    const oldPaths = {
      echoRoom: join(root, "old", "VST3", "Echo Room.vst3"),
      fuzzBox: join(root, "old", "CLAP", "Fuzz Box.clap"),
      plateHall: join(root, "old", "VST3", "Plate Hall.vst3"),
      tapeDeck: join(root, "old", "VST3", "Tape Deck.vst3"),
    };
    // Echo Room is still where the old computer had it; Tape Deck is installed here elsewhere.
    makeBundle(oldPaths.echoRoom, "Echo Room");
    const scanFolder = join(root, "installed");
    makeBundle(join(scanFolder, "VST3", "Tape Deck.vst3"), "Tape Deck");

    const dataDir = temporaryFolder("rackward-e2e-data-");
    folders.push(dataDir);
    app = await openApp(driver, { binary, dataDir });
    const window = new NewComputerWindow(app);
    await window.seeText(`Version ${appVersion}`);
    await window.seedScan(oldComputerScan(oldPaths));

    await window.waitForCounts("4 plugins · 2 vendors · 3 missing");
    await window.expandAll();
    assert.deepEqual(await window.marks(), {
      "Fuzz Box": "Reinstall",
      "Tape Deck": "Reinstall",
      "Echo Room": "Installed",
      "Plate Hall": "Reinstall",
    });
    assert.deepEqual(await window.machineCard(), { name: "Old Studio", platform: "Linux", marked: false });
    const [oldEntry] = await window.historyEntries();
    assert.match(
      oldEntry,
      / · Old Studio · 4 plugins$/,
      "the old computer's scan is not marked as this one's",
    );

    // A scan of this computer finds Tape Deck in a folder of its own.
    await window.press("Re-scan Plugins");
    await window.seeText("Choose scan settings");
    await window.clickText("Custom folders");
    await window.type("Include these folders", scanFolder, { replace: true });
    await window.press("Start scan");
    await window.waitForStatus("Scan complete. 1 plugins found.");
    const thisComputer = JSON.parse(
      execFileSync(binary, ["invoke", "--data-dir", dataDir, "get_machine_identity"], { encoding: "utf8" }),
    );
    assert.deepEqual(await window.machineCard(), {
      name: thisComputer.name,
      platform: "Linux",
      marked: true,
    });
    const entries = await window.historyEntries();
    assert.equal(entries.length, 2);
    assert.match(entries[0], / · 1 plugins · This computer$/);
    assert.equal(entries[1], oldEntry);

    await app.screenshot(join(screenshotFolder(buildDir), "new-computer-own-scan.png"));

    await window.chooseScanOf("Old Studio");
    await window.waitForCounts("4 plugins · 2 vendors · 2 missing");
    await window.expandAll();
    assert.deepEqual(await window.marks(), {
      "Fuzz Box": "Reinstall",
      "Tape Deck": "Installed",
      "Echo Room": "Installed",
      "Plate Hall": "Reinstall",
    });

    await app.screenshot(join(screenshotFolder(buildDir), "new-computer-old-scan.png"));
    await window.press("Reinstall All");
    await window.seeText("Missing plugins");
    assert.deepEqual(await window.wizardList(), {
      count: "2",
      groups: [
        ["Quiet Audio", "1 missing", ["Fuzz Box"]],
        ["Valhalla DSP", "1 missing", ["Plate Hall"]],
      ],
    });
    await window.press("Close");
    await waitUntil(async () => !(await window.sees("Missing plugins")), { message: "the wizard to close" });

    // Fuzz Box is put back at its old place while the user is in another window; coming back to
    // Rackward shows it installed.
    writeFile(oldPaths.fuzzBox, "clap module");
    await app.execute('window.dispatchEvent(new FocusEvent("focus"));');
    await window.waitForCounts("4 plugins · 2 vendors · 1 missing");
    assert.equal((await window.marks())["Fuzz Box"], "Installed");
  });

  test("Reinstall All gives the one command that installs the missing plug-ins' packages", async () => {
    await app?.end();
    const dataDir = temporaryFolder("rackward-e2e-data-");
    folders.push(dataDir);
    app = await openApp(driver, { binary, dataDir });
    const window = new NewComputerWindow(app);
    await window.seeText(`Version ${appVersion}`);
    const packaged = (name, vendor, path, packages) => ({
      ...libraryPlugin(name, vendor, path),
      formats: ["LV2"],
      packages,
    });
    const gone = "/nonexistent/rackward-old-computer/lib/lv2";
    const vanished = `${gone}/vanished`;
    await window.seedScan({
      ...oldComputerScan({ echoRoom: vanished, fuzzBox: vanished, plateHall: vanished, tapeDeck: vanished }),
      plugins: [
        packaged("ZamComp", "Zam Audio", `${gone}/ZamComp.lv2`, ["zam-plugins"]),
        packaged("ZamEQ2", "Zam Audio", `${gone}/ZamEQ2.lv2`, ["zam-plugins"]),
        packaged("Dragonfly Hall Reverb", "Michael Willis", `${gone}/DragonflyHallReverb.lv2`, [
          "dragonfly-reverb-lv2",
        ]),
        libraryPlugin("Tape Deck", "Quiet Audio", `${gone}/Tape Deck.vst3`),
      ],
    });
    await window.waitForCounts("4 plugins · 3 vendors · 4 missing");

    await window.press("Reinstall All");
    await window.seeText("Missing plugins");
    const command = "sudo apt install dragonfly-reverb-lv2 zam-plugins";
    await window.seeText("Install the 2 packages of the missing plugins with one command:");
    await window.seeText(command);
    await app.screenshot(join(screenshotFolder(buildDir), "new-computer-packages.png"));
    await window.press("Copy");
    await window.waitForStatus("Install command copied.");
    // Pasted where the user can see it: into the search field, once the wizard is closed.
    await window.press("Close");
    await waitUntil(async () => !(await window.sees("Missing plugins")), { message: "the wizard to close" });
    const search = await app.findByCss('input[aria-label="Search plugins, vendors, websites..."]');
    await app.click(search);
    await app.pressChord(keys.control, "v");
    assert.equal(await app.execute("return document.activeElement.value"), command);
  });
});
