// Moving a library by file between two data folders in the real window: the export with its note
// sealed under a passphrase typed twice, the import in another data folder where the note opens
// with that passphrase, and "Compare with..." showing the plug-in a later scan found. The desktop's
// file dialog answers the path the test gives at start, as a window under automation allows.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import {
  appVersion,
  buildPaths,
  freePort,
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

function addBundle(root, { folder, file, name, id, version }) {
  const contents = join(root, folder, file, "Contents");
  mkdirSync(contents, { recursive: true });
  writeFileSync(
    join(contents, "Info.plist"),
    `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleName</key><string>${name}</string>
  <key>CFBundleIdentifier</key><string>${id}</string>
  <key>CFBundleShortVersionString</key><string>${version}</string>
</dict></plist>
`,
  );
}

const proQ = {
  folder: "VST3",
  file: "Pro-Q 3.vst3",
  name: "Pro-Q 3",
  id: "com.fabfilter.Pro-Q.3",
  version: "3.21",
};
const valhallaRoom = {
  folder: "VST3",
  file: "ValhallaRoom.vst3",
  name: "ValhallaRoom",
  id: "com.valhalladsp.ValhallaRoom",
  version: "2.0.1",
};

class LibraryFileWindow extends Window {
  dialogXpath(heading) {
    return `//div[@role="dialog"][.//h2[normalize-space(.)=${xpathLiteral(heading)}]]`;
  }

  historyList() {
    return this.app.execute(`const list = document.getElementById("scan-history-select");
      return { disabled: list.disabled, options: [...list.options].map((option) => option.textContent) };`);
  }
}

describe("moving a library by file", () => {
  let display;
  let desktop;
  let bus;
  let driver;
  const folders = [];
  const sessions = [];
  const exchange = temporaryFolder("rackward-e2e-exchange-");
  folders.push(exchange);
  const libraryFile = join(exchange, "Studio library.rackward");

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    const noHostPaths = { VST3_PATH: "", VST_PATH: "", LXVST_PATH: "", CLAP_PATH: "" };
    // The maker's site on a port nothing listens on: the vendor catalogue's refresh at start fails
    // at once instead of holding the library file commands behind a network time-out.
    const closedSite = `http://127.0.0.1:${await freePort()}`;
    driver = await startDriver({
      display: display.display,
      environment: {
        ...desktop.environment,
        ...bus.environment,
        ...noHostPaths,
        RACKWARD_SITE_URL: closedSite,
        RACKWARD_AUTOMATION_CHOSEN_FILE: libraryFile,
      },
    });
  });

  // The driver serves one session at a time: each window closes before the next one opens.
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

  async function freshWindow() {
    const dataDir = temporaryFolder("rackward-e2e-data-");
    folders.push(dataDir);
    const app = await openApp(driver, { binary, dataDir });
    sessions.push(app);
    const window = new LibraryFileWindow(app);
    await window.seeText(`Version ${appVersion}`);
    return { app, window };
  }

  function pluginTree(...bundles) {
    const root = join(tmpdir().toLowerCase(), `rackward-e2e-plugins-${randomBytes(6).toString("hex")}`);
    folders.push(root);
    for (const bundle of bundles) addBundle(root, bundle);
    return root;
  }

  test("a library exported with a note is imported in another data folder, where the note opens with the passphrase", async () => {
    const note = "Licence in the FabFilter account, serial FF-2291.";
    const first = await freshWindow();
    await first.window.scanCustomFolder(pluginTree(proQ, valhallaRoom), { firstScan: true });
    await first.window.press("Add vendor note", first.window.sectionXpath("FabFilter"));
    await first.window.type("Additional Notes", note);
    await first.window.press("Save Info");
    await first.window.waitForStatus("Reinstall info saved locally.");

    // The page names no file of its own: only the one the user chose last in the save dialog.
    const elsewhere = join(exchange, "elsewhere.rackward");
    const exportElsewhere = () =>
      first.app.settle(
        'window.rackwardHost.invoke("export_library", { path: arguments[0], contents: "history", passphrase: null })',
        [elsewhere],
      );
    const writeRefused = {
      error: "rackward: the window writes only to a file chosen in the save dialog",
      type: "string",
    };
    assert.deepEqual(await exportElsewhere(), writeRefused);

    await first.window.press("Export...");
    const exportDialog = first.window.dialogXpath("Export library");
    await first.window.waitFor(exportDialog, "the export dialog");
    await first.window.type("Passphrase", "river stone");
    await first.window.type("Passphrase again", "river stones");
    await first.window.press("Save Library File...", exportDialog);
    await first.window.seeText("The two passphrases do not match.");
    await saveScreenshot(first.app, "library-file-export.png");
    assert.equal(existsSync(libraryFile), false, "nothing is written while the passphrases differ");

    await first.window.type("Passphrase again", "river stone", { replace: true });
    await first.window.press("Save Library File...", exportDialog);
    await first.window.waitForStatus(`Library saved to ${libraryFile} (1 scan, 1 note).`);
    assert.equal(await first.window.sees("Export library"), false);
    const written = readFileSync(libraryFile, "utf8");
    assert.equal(written.includes("FF-2291"), false, "the note is sealed in the file");
    assert.match(written, /"format"\s*:\s*"rackward-library"/);
    assert.deepEqual(await exportElsewhere(), writeRefused);
    assert.equal(existsSync(elsewhere), false);
    await first.app.end();
    sessions.splice(0);

    const second = await freshWindow();
    assert.deepEqual(await second.window.historyList(), { disabled: true, options: ["No scans yet"] });
    assert.deepEqual(
      await second.app.settle('window.rackwardHost.invoke("inspect_library_file", { path: arguments[0] })', [
        libraryFile,
      ]),
      { error: "rackward: the window reads only a file chosen in the open dialog", type: "string" },
    );
    await second.window.press("Import...");
    const importDialog = second.window.dialogXpath("Import library");
    await second.window.waitFor(importDialog, "the import dialog");
    await second.window.type("Passphrase", "stone river");
    await second.window.press("Import", importDialog);
    const refusal = await waitUntil(() => second.window.text(".dialog__message"), {
      message: "the refusal of a wrong passphrase",
    });
    assert.match(refusal, /passphrase/i);
    assert.deepEqual(await second.window.historyList(), { disabled: true, options: ["No scans yet"] });

    await second.window.type("Passphrase", "river stone", { replace: true });
    await second.window.press("Import", importDialog);
    await second.window.waitForStatus("Library imported: 1 scan added; 1 note added.");
    await saveScreenshot(second.app, "library-file-imported.png");
    const history = await second.window.historyList();
    assert.equal(history.options.length, 1);
    assert.match(history.options[0], / · 2 plugins$/);
    await second.window.clickText("FabFilter");
    assert.equal(
      await waitUntil(() => second.window.summaryOf("FabFilter"), { message: "the imported note" }),
      note,
    );
  });

  test('"Compare with..." shows the plug-in that the newer scan found', async () => {
    const { app, window } = await freshWindow();
    const tree = pluginTree(proQ);
    await window.scanCustomFolder(tree, { firstScan: true });
    addBundle(tree, valhallaRoom);
    await window.scanCustomFolder(tree, { firstScan: false });

    await window.press("Compare with...");
    const compareDialog = window.dialogXpath("Compare scans");
    await window.waitFor(compareDialog, "the comparison");
    await window.waitForText(".comparison__summary", /^1 added, 0 removed, 0 versions changed\.$/);
    const changes = await app.execute(
      `return [...document.querySelectorAll(".comparison__vendor")].map((section) => [
         section.querySelector(".comparison__vendor-name").textContent,
         [...section.querySelectorAll("li")].map((item) => item.textContent),
       ])`,
    );
    assert.deepEqual(changes, [["Valhalla DSP 1 change", ["Added ValhallaRoom 2.0.1"]]]);
    await saveScreenshot(app, "library-file-comparison.png");
    await window.press("Close", compareDialog);
    await waitUntil(async () => !(await window.sees("Compare scans")), {
      message: "the comparison to close",
    });
  });
});

async function saveScreenshot(app, name) {
  await app.screenshot(join(screenshotFolder(buildDir), name));
}
