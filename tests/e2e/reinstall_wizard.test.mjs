// The Reinstall Wizard in the real window, against the stand-in for the maker's site: the
// missing plug-ins of another computer's scan, their plans, the plan cache, a failing and a slow
// assistant, and the scan settings opened over the wizard.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import {
  buildPaths,
  elementKey,
  freePort,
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
const makerSite = process.env.RACKWARD_MAKER_SITE;
const accessKey = "E2eWizardKey0123456789ab";

function libraryPlugin(name, vendor, vendorDomain, formats, versions) {
  return {
    name,
    vendor,
    manualVendor: "",
    originalVendor: "",
    vendorDomain,
    reinstallUrl: "",
    vendorConfidence: 0.9,
    vendorSources: [],
    rawVendor: vendor,
    machineName: "Old Mac",
    platform: "macOS",
    lastScannedAt: "2025-02-01T10:00:00.000Z",
    versions,
    formats,
    // A scan kept in the cloud carries no paths that this computer could have.
    paths: [],
  };
}

/** A scan of another computer: four plug-ins of three vendors, none of them installed here. */
const oldComputerScan = {
  id: "2025-02-01T10:00:00.000Z",
  machineName: "Old Mac",
  platform: "macOS",
  scannedAt: "2025-02-01T10:00:00.000Z",
  updatedAt: "2025-02-01T10:00:00.000Z",
  deletedAt: null,
  plugins: [
    libraryPlugin("Kontakt 7", "Native Instruments", "native-instruments.com", ["VST3", "AU"], ["7.10.0"]),
    libraryPlugin("Pro-C 2", "FabFilter", "fabfilter.com", ["AU"], ["2.16"]),
    libraryPlugin("Pro-Q 3", "FabFilter", "fabfilter.com", ["VST3", "AU"], ["3.21"]),
    libraryPlugin("ValhallaRoom", "Valhalla DSP", "valhalladsp.com", [], []),
  ],
};

/**
 * The stand-in for the maker's site on a fixed port, so that it can be restarted with other canned
 * answers while the window keeps its address. It logs one line per request, which the test counts.
 */
async function startSite(port, options = []) {
  const site = spawn(makerSite, ["--port", String(port), ...options], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, RACKWARD_ASSISTANT_KEY: accessKey },
  });
  let output = "";
  let log = "";
  site.stdout.on("data", (chunk) => {
    output += chunk;
  });
  site.stderr.on("data", (chunk) => {
    log += chunk;
  });
  await waitUntil(
    () => {
      if (site.exitCode !== null) throw new Error(`the maker's site stand-in ended: ${log}`);
      return output.includes("\n");
    },
    { message: "the maker's site stand-in to listen" },
  );
  return {
    /** How many plans the rebuild assistant was asked for. */
    planRequests: () =>
      log.split("\n").filter((line) => line.startsWith("maker-site: POST /api/rebuild-assistant")).length,
    stop: async () => {
      if (site.exitCode === null) {
        site.kill("SIGTERM");
        await once(site, "exit");
      }
    },
  };
}

/** The window with the Reinstall Wizard, as the user sees it. */
class WizardWindow extends Window {
  countsLine() {
    return this.app.execute('return document.querySelector(".counts-line").textContent');
  }

  /** Writes the other computer's scan into the window's local data and reloads the page. */
  async seedOldComputer() {
    const written = await this.app.settle(
      'window.rackwardHost.invoke("change_scan_history", { put: [JSON.stringify(arguments[0])], remove: [], activeScanId: arguments[0].id })',
      [oldComputerScan],
    );
    assert.deepEqual(written, { value: null });
    await this.app.call("POST", "/refresh", {});
    await waitUntil(async () => (await this.countsLine()) === "4 plugins · 3 vendors · 4 missing", {
      message: "the other computer's scan to show",
    });
  }

  wizardXpath() {
    return `//div[@role="dialog"][.//h2[normalize-space(.)="Reinstall Wizard"]]`;
  }

  wizardCardXpath(name) {
    return `${this.wizardXpath()}//article[contains(@class, "wizard-plugin")][.//strong[normalize-space(.)=${xpathLiteral(name)}]]`;
  }

  libraryCardXpath(name) {
    return `//article[contains(@class, "plugin-card")][.//h4[normalize-space(.)=${xpathLiteral(name)}]]`;
  }

  /** The wizard's vendor groups as shown: name, count and whether expanded. */
  wizardGroups() {
    return this.app.execute(`return [...document.querySelectorAll(".wizard-group__heading")].map((heading) => ({
      name: heading.querySelector(".wizard-group__name").textContent,
      count: heading.querySelector(".wizard-group__count").textContent,
      expanded: heading.getAttribute("aria-expanded"),
    }))`);
  }

  /** The plan panel as shown: method, steps and official link; null while there is none. */
  plan() {
    return this.app.execute(`const panel = document.querySelector(".plan-panel");
      if (!panel) return null;
      const link = panel.querySelector(".plan-panel__link .link-button");
      return {
        method: panel.querySelector(".plan-panel__method-name").textContent,
        steps: [...panel.querySelectorAll(".plan-panel__steps li")].map((step) => step.textContent),
        link: link ? link.textContent : "",
      };`);
  }

  async waitForPlan() {
    return waitUntil(() => this.plan(), { message: "a plan", timeout: 60000 });
  }

  wizardOpen() {
    return this.sees("Reinstall Wizard");
  }

  /** The text of the dialog drawn at the window's centre: the one on top. */
  topDialogHeading() {
    return this.app.execute(`const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      const backdrop = hit && hit.closest(".dialog-backdrop");
      const heading = backdrop && backdrop.querySelector("h2");
      return heading ? heading.textContent : null;`);
  }

  focusedText() {
    return this.app.execute("return document.activeElement ? document.activeElement.textContent : null");
  }

  /** The focus moves after the dialog's removal is painted, so it is awaited, not read at once. */
  async expectFocusOn(text, message) {
    await waitUntil(async () => (await this.focusedText()) === text, { timeout: 5000, message }).catch(
      () => {},
    );
    assert.equal(await this.focusedText(), text, message);
  }
}

describe("the Reinstall Wizard", () => {
  let display;
  let desktop;
  let bus;
  let driver;
  let site;
  let sitePort;
  const dataDirs = [];
  const sessions = [];

  before(async () => {
    assert.ok(makerSite, "RACKWARD_MAKER_SITE must name the stand-in for the maker's site");
    sitePort = await freePort();
    site = await startSite(sitePort);
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    driver = await startDriver({
      display: display.display,
      environment: {
        ...desktop.environment,
        ...bus.environment,
        RACKWARD_SITE_URL: `http://127.0.0.1:${sitePort}`,
        RACKWARD_ASSISTANT_KEY: accessKey,
      },
    });
  });

  afterEach(async () => {
    for (const session of sessions.splice(0)) await session.end().catch(() => {});
  });

  after(async () => {
    await driver?.stop();
    await bus?.stop();
    await display?.stop();
    await site?.stop();
    desktop?.remove();
    for (const folder of dataDirs) rmSync(folder, { recursive: true, force: true });
  });

  /** The site restarted on the same port with canned answers. */
  async function restartSite(options) {
    await site.stop();
    site = await startSite(sitePort, options);
  }

  /** A fresh window on a fresh data folder, showing the other computer's scan. */
  async function windowWithOldScan() {
    const dataDir = temporaryFolder("rackward-e2e-wizard-");
    dataDirs.push(dataDir);
    const app = await openApp(driver, { binary, dataDir });
    sessions.push(app);
    const window = new WizardWindow(app);
    await window.seeText("Version 0.1.3");
    await window.seedOldComputer();
    return { window, app };
  }

  test("Reinstall All works through the missing plug-ins by vendor, and a second look uses the saved plan", async () => {
    await restartSite([]);
    const { window, app } = await windowWithOldScan();

    // A note saved for the plug-in shows beside its plan.
    await window.clickText("FabFilter");
    await window.press("Add plugin note", window.libraryCardXpath("Pro-Q 3"));
    await window.seeText("Plugin reinstall info");
    const notes = await window.waitFor(
      `//label[normalize-space(span)="Additional Notes"]//textarea | //*[@id=//label[normalize-space(.)="Additional Notes"]/@for]`,
      "notes field",
    );
    await app.typeInto(notes, "Licence is in the FabFilter account.");
    await window.press("Save Info");
    await window.waitForStatus("Reinstall info saved locally.");

    await window.press("Reinstall All");
    await window.seeText("Missing plugins");
    assert.equal(
      await app.execute('return document.querySelector(".wizard-count__number").textContent'),
      "4",
    );
    assert.deepEqual(await window.wizardGroups(), [
      { name: "FabFilter", count: "2 missing", expanded: "false" },
      { name: "Native Instruments", count: "1 missing", expanded: "false" },
      { name: "Valhalla DSP", count: "1 missing", expanded: "false" },
    ]);
    assert.equal(site.planRequests(), 0, "no plan is asked for before Start");

    await window.clickText("FabFilter", window.wizardXpath());
    assert.equal((await window.wizardGroups())[0].expanded, "true");
    await window.press("Start", window.wizardCardXpath("Pro-Q 3"));
    const plan = await window.waitForPlan();
    await window.waitForStatus("Rebuild plan ready for Pro-Q 3.");
    assert.equal(plan.method, "Vendor Installer");
    assert.ok(plan.steps.length > 0 && plan.steps.length <= 4, `steps: ${plan.steps.join(" | ")}`);
    // The stand-in names the vendor's download page, which cannot be reached offline: the backend
    // falls back to a web search for the plug-in.
    assert.match(plan.link, /^https:\/\/www\.google\.com\/search\?q=FabFilter(%20|\+)Pro-Q(%20|\+)3/);
    await window.seeText("Your saved info");
    await window.seeText("Licence is in the FabFilter account.");
    assert.equal(site.planRequests(), 1);
    await app.screenshot(join(screenshotFolder(buildDir), "reinstall-wizard.png"));

    // "Verify with Re-scan" opens the scan settings over the wizard; Escape closes only them.
    await window.press(
      "Verify with Re-scan",
      `${window.wizardXpath()}//div[contains(@class, "dialog__buttons")]`,
    );
    await window.seeText("Choose scan settings");
    assert.equal(await window.topDialogHeading(), "Choose scan settings");
    await app.pressChord(keys.escape);
    await waitUntil(async () => !(await window.sees("Choose scan settings")), {
      message: "the settings to close",
    });
    assert.equal(await window.wizardOpen(), true);
    await window.expectFocusOn("Verify with Re-scan", "the focus goes back to the wizard's button");
    // And with the mouse: the settings' Cancel leaves the wizard open as well.
    await window.press("Verify with Re-scan", window.wizardCardXpath("Pro-Q 3"));
    await window.press("Cancel", `//div[@role="dialog"][.//h2[normalize-space(.)="Choose scan settings"]]`);
    await waitUntil(async () => !(await window.sees("Choose scan settings")), {
      message: "the settings to close",
    });
    assert.equal(await window.wizardOpen(), true);

    await window.press("Close");
    await waitUntil(async () => !(await window.wizardOpen()), { message: "the wizard to close" });
    await window.expectFocusOn("Reinstall All", "the focus goes back to the opener");

    await window.press("Reinstall", window.libraryCardXpath("Pro-Q 3"));
    await window.waitForStatus("Using saved rebuild plan for Pro-Q 3.");
    await window.seeText("Pro-Q 3 · FabFilter");
    assert.equal((await window.waitForPlan()).method, "Vendor Installer");
    assert.equal(site.planRequests(), 1, "the saved plan is used without asking the assistant");
  });

  test("an assistant that fails shows the backend's text", async () => {
    const body = join(temporaryFolder("rackward-e2e-answer-"), "down.txt");
    dataDirs.push(join(body, ".."));
    writeFileSync(body, "Down for maintenance.");
    await restartSite(["--answer", "/api/rebuild-assistant", "503", body]);
    const { window } = await windowWithOldScan();
    await window.clickText("Native Instruments");
    await window.press("Reinstall", window.libraryCardXpath("Kontakt 7"));
    await window.seeText("Could not create rebuild plan.");
    await window.seeText("Rebuild Assistant returned status 503 Service Unavailable: Down for maintenance.");
    await window.waitForStatus("Could not get rebuild instructions.");
    assert.equal(await window.plan(), null);
  });

  test("Close, the backdrop and Escape do nothing while a slow plan loads", async () => {
    await restartSite(["--delay", "/api/rebuild-assistant", "6000"]);
    const { window, app } = await windowWithOldScan();
    await window.press("Reinstall All");
    await window.clickText("Valhalla DSP", window.wizardXpath());
    await window.press("Start", window.wizardCardXpath("ValhallaRoom"));
    await window.seeText("Loading...");
    await window.seeText("Preparing download");
    const close = await window.waitFor(
      `${window.wizardXpath()}//button[normalize-space(.)="Close"]`,
      "Close",
    );
    assert.equal(await app.execute("return arguments[0].disabled", [{ [elementKey]: close }]), true);
    await app.execute(
      `const backdrop = document.querySelector(".dialog-backdrop--wizard");
       backdrop.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
       backdrop.dispatchEvent(new MouseEvent("click", { bubbles: true }));`,
    );
    await app.pressChord(keys.escape);
    assert.equal(await window.wizardOpen(), true);

    await window.waitForPlan();
    await window.waitForStatus("Rebuild plan ready for ValhallaRoom.");
    await window.press("Close");
    await waitUntil(async () => !(await window.wizardOpen()), { message: "the wizard to close" });
  });
});
