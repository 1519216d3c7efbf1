// Two computers sharing one cloud account, each a real window with its own data folder, against the
// cloud backend's local stand-in: sign-up and scans on the first, the scans and a sealed note on the
// second, a deletion that follows, sign-out, and a wrong password; the password reset from the
// mail through the rackward: link; a sign-out while the cloud is down that holds across a restart.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { clientOf, mailsTo, pg, startCluster, startGateway } from "../cloud/harness.mjs";
import {
  buildPaths,
  openApp,
  recordingDesktop,
  screenshotFolder,
  startDisplay,
  startDriver,
  startPrivateBus,
  temporaryFolder,
  Window,
  waitUntil,
} from "./harness.mjs";

const { binary, buildDir } = buildPaths();

/** One vendor's plug-in bundle in a folder of its own. */
function makePluginTree() {
  const root = join(tmpdir().toLowerCase(), `rackward-e2e-cloud-plugins-${randomBytes(6).toString("hex")}`);
  const contents = join(root, "VST3", "FabFilter", "Pro-Q 3.vst3", "Contents");
  mkdirSync(contents, { recursive: true });
  writeFileSync(
    join(contents, "Info.plist"),
    `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleName</key><string>Pro-Q 3</string>
  <key>CFBundleIdentifier</key><string>com.fabfilter.Pro-Q.3</string>
  <key>CFBundleShortVersionString</key><string>3.21</string>
</dict></plist>
`,
  );
  return root;
}

/** One computer's window, spoken to in the user's terms. */
class Computer extends Window {
  constructor(driver, dataDir) {
    super();
    this.driver = driver;
    this.dataDir = dataDir;
  }

  async open() {
    this.app = await openApp(this.driver, { binary, dataDir: this.dataDir });
    await this.app.waitForText("Version 0.1.3", { timeout: 30000 });
  }

  async close() {
    await this.app?.end().catch(() => {});
    this.app = null;
  }

  historyEntries() {
    return this.app.execute(`return [...document.getElementById("scan-history-select").options]
      .map((option) => option.textContent);`);
  }

  async signUp(email, password) {
    await this.press("Sign In");
    await this.seeText("Sign in to Rackward");
    await this.press("Create Account", "//*[contains(@class, 'account-dialog__switch')]");
    await this.seeText("Create your Rackward account");
    await this.type("Email", email, { replace: true });
    await this.type("Password", password, { replace: true });
    await this.tick("I have read and agree to the");
    await this.app.screenshot(join(screenshotFolder(buildDir), "account-dialog.png"));
    await this.press("Create Account", "//form");
    await this.seeText(email);
    // The account's notes key is made, and its recovery code shown once.
    await this.seeText("Your recovery code", 60000);
    const code = await this.text(".note-key__code code");
    await this.press("I have written it down");
    return code;
  }

  async signIn(email, password) {
    await this.press("Sign In");
    await this.seeText("Sign in to Rackward");
    await this.type("Email", email, { replace: true });
    await this.type("Password", password, { replace: true });
    await this.press("Sign In", "//form");
  }

  async waitForSynced() {
    await this.waitForText(".machine-card__status", /^Synced .+\.$/, "the sync to finish");
  }
}

describe("one cloud account on two computers", () => {
  let display;
  let desktop;
  let bus;
  let cluster;
  let gateway;
  const drivers = [];
  const computers = [];
  const folders = [];

  before(async () => {
    display = await startDisplay();
    desktop = recordingDesktop();
    bus = await startPrivateBus();
    cluster = await startCluster();
    gateway = await startGateway({ cluster });
    const environment = {
      ...desktop.environment,
      ...bus.environment,
      RACKWARD_CLOUD_URL: gateway.url,
      RACKWARD_CLOUD_KEY: gateway.publishableKey,
    };
    // The driver serves one window at a time, so each computer has its own.
    for (let index = 0; index < 2; index += 1) {
      const driver = await startDriver({ display: display.display, environment });
      drivers.push(driver);
      const dataDir = temporaryFolder("rackward-e2e-cloud-data-");
      folders.push(dataDir);
      computers.push(new Computer(driver, dataDir));
    }
  });

  after(async () => {
    for (const computer of computers) await computer.close();
    for (const driver of drivers) await driver.stop();
    await gateway?.close();
    await cluster?.stop();
    await bus?.stop();
    await display?.stop();
    desktop?.remove();
    for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  });

  /** Rows of the cloud's database, as its operator could read them there. */
  async function cloudRows(query, values = []) {
    const client = new pg.Client(cluster.superuser);
    await client.connect();
    try {
      return (await client.query(query, values)).rows;
    } finally {
      await client.end();
    }
  }

  /** Every note text the cloud's database holds. */
  async function cloudNoteTexts() {
    return (await cloudRows("select note from public.notes")).map((row) => row.note);
  }

  test("the old computer's scan and note open on the new one, and its deletion follows", async () => {
    const [old, fresh] = computers;
    const email = `studio-${randomBytes(4).toString("hex")}@example.com`;
    const password = "studio-secret";

    await old.open();
    await old.signUp(email, password);
    assert.equal(await old.text(".status-line"), "Account created. You are signed in.");
    assert.equal(await old.sees("Back it up so you do not lose it later."), false);
    const tree = makePluginTree();
    folders.push(tree);
    await old.press("Scan My Plugins");
    await old.seeText("Choose scan settings");
    await old.app.click(await old.app.waitForText("Custom folders"));
    await old.type("Include these folders", tree, { replace: true });
    await old.press("Start scan");
    await old.seeText("Your plugin library is ready.", 60000);
    await old.press("Maybe later");
    await old.waitForSynced();
    // A second scan, so that the old computer keeps one after it deletes the other.
    await old.press("Re-scan Plugins");
    await old.press("Start scan");
    await old.waitForText(".status-line", /^Scan complete\. 1 plugins found\.$/, "the second scan");
    await old.waitForSynced();
    await old.press("Add vendor note", "//section[contains(@class, 'vendor-section')]");
    await old.type("Additional Notes", "Installer is in the FabFilter account.", { replace: true });
    await old.press("Save Info");
    await old.waitForText(
      ".status-line",
      /^Reinstall info saved and synced\.$/,
      "the note to reach the cloud",
    );
    const oldHistory = await old.historyEntries();
    assert.equal(oldHistory.length, 2);
    // The old computer marks its own scans; the new one shows the same scans without the mark.
    const mark = " · This computer";
    assert.ok(
      oldHistory.every((entry) => entry.endsWith(mark)),
      oldHistory.join("\n"),
    );
    const seenElsewhere = (entries) => entries.map((entry) => entry.slice(0, -mark.length));
    const cloudNotes = await cloudNoteTexts();
    assert.equal(cloudNotes.length, 1);
    assert.match(cloudNotes[0], /^rkc1:/, "the note is sealed with the account's key");
    assert.equal(cloudNotes.join("").includes("FabFilter account"), false, "no note text in the cloud");

    await fresh.open();
    await fresh.seeText("No plugin scan yet");
    await fresh.signIn(email, "not-the-password");
    await fresh.seeText("Invalid login credentials");
    await fresh.type("Password", password, { replace: true });
    await fresh.press("Sign In", "//form");
    await fresh.seeText(email);
    await fresh.waitForSynced();
    await fresh.app.screenshot(join(screenshotFolder(buildDir), "account-signed-in.png"));
    const storedSession = await fresh.app.execute('return localStorage.getItem("rackward-cloud-session")');
    assert.match(storedSession ?? "", /^rk2:[0-9a-f]{12}:/, "the session is kept sealed");
    assert.deepEqual(await fresh.historyEntries(), seenElsewhere(oldHistory));
    await fresh.app.click(await fresh.app.waitForText("FabFilter"));
    await fresh.seeText("Installer is in the FabFilter account.");

    await fresh.press("Sign out");
    await fresh.waitForText(".status-line", /^Signed out\.$/, "the sign-out");
    assert.equal(await fresh.sees(email), false, "the account pill is gone");
    await fresh.waitFor("//button[normalize-space(.)='Sign In']", "the Sign In button");
    assert.deepEqual(
      await fresh.historyEntries(),
      seenElsewhere(oldHistory),
      "the local scans stay after a sign-out",
    );
    await fresh.signIn(email, password);
    await fresh.seeText(email);
    await fresh.waitForSynced();

    const lastSync = async () =>
      (await old.app.settle('window.rackwardHost.invoke("read_stored_values")')).value?.[
        "rackward-last-sync-at"
      ];
    const syncedBefore = await lastSync();
    await old.press("Delete selected scan");
    await old.press("Delete Scan");
    await old.seeText("Deleted selected scan from history.");
    const remaining = await old.historyEntries();
    assert.deepEqual(remaining, oldHistory.slice(1));
    // The deletion notice stands where the sync status would; the stored sync time tells when the
    // cloud has the deletion.
    await waitUntil(async () => (await lastSync()) !== syncedBefore, {
      message: "the deletion to reach the cloud",
    });

    // The new computer's next sync: the window opens again with the session it kept.
    await fresh.close();
    await fresh.open();
    await fresh.seeText(email);
    await waitUntil(async () => (await fresh.historyEntries()).length === 1, {
      message: "the deletion to arrive",
    });
    assert.deepEqual(await fresh.historyEntries(), seenElsewhere(remaining));
  });
  test("a new recovery code is shown once and replaces the code's wrapping in the cloud", async () => {
    const [old] = computers;
    const recoveryWrapping = async () =>
      (await cloudRows("select recovery_wrapped from public.note_keys")).map((row) => row.recovery_wrapped);
    const [before] = await recoveryWrapping();
    assert.ok(before, "the cloud holds the key wrapped under the first code");
    await old.press("New recovery code");
    await old.seeText(
      "A new recovery code replaces the one you have: the old code no longer opens your cloud notes. Enter your account password to make it.",
    );
    await old.type("Password", "studio-secret", { replace: true });
    await old.press("Make New Code");
    await old.seeText("Your recovery code", 60000);
    assert.match(await old.text(".note-key__code code"), /\S{16,}/);
    await old.press("I have written it down");
    const after = await recoveryWrapping();
    assert.equal(after.length, 1);
    assert.notEqual(after[0], before);
    assert.equal(JSON.parse(after[0]).kind, "recovery-code");
  });

  test("the reset link from the mail opens the window in reset mode, and the new password works", async () => {
    const [old] = computers;
    const email = await old.app.execute(
      'return document.querySelector(".account-pill__email")?.textContent ?? ""',
    );
    assert.notEqual(email, "");
    await old.press("Sign out");
    await old.waitForText(".status-line", /^Signed out\.$/, "the sign-out");
    await old.press("Sign In");
    await old.press("Forgot password?");
    await old.seeText("Reset your password");
    await old.type("Email", email, { replace: true });
    await old.press("Send Reset Link");
    await old.seeText("Password reset email sent. Check your inbox.");
    const [mail] = (await mailsTo(gateway, email)).filter((sent) => sent.link.includes("type=recovery"));
    const followed = await fetch(mail.link, { redirect: "manual" });
    const target = new URL(followed.headers.get("location"));
    const code = target.searchParams.get("code");
    assert.ok(code, "the auth server leads back with a one-time code");
    // The maker's page hands the code to the desktop's rackward: link handler: a second start of
    // the application, which gives it to the open window.
    const { DISPLAY, WAYLAND_DISPLAY, ...withoutDisplay } = { ...process.env, ...bus.environment };
    const later = spawnSync(binary, ["--data-dir", old.dataDir, `rackward://reset-password?code=${code}`], {
      env: { ...withoutDisplay, ASAN_OPTIONS: "detect_leaks=0", NO_AT_BRIDGE: "1" },
      encoding: "utf8",
      timeout: 60_000,
    });
    assert.equal(later.status, 0, later.stderr);
    await old.seeText("Set a new password");
    await old.seeText(email);
    await old.type("New password", "studio-secret-2", { replace: true });
    await old.press("Update Password");
    await old.waitForText(".status-line", /^Password updated\.$/, "the new password");
    await old.press("Sign out");
    await old.waitForText(".status-line", /^Signed out\.$/, "the sign-out");
    // The deletion notice stands where the sync status would: the stored sync time tells.
    const lastSync = async () =>
      (await old.app.settle('window.rackwardHost.invoke("read_stored_values")')).value?.[
        "rackward-last-sync-at"
      ];
    const syncedBefore = await lastSync();
    await old.signIn(email, "studio-secret-2");
    await old.seeText(email);
    await waitUntil(async () => (await lastSync()) !== syncedBefore, {
      message: "a sync as the new password",
    });
  });

  test("a note changed on another computer whose clock runs ahead is never called synced, and the user's choice wins", async () => {
    const [old] = computers;
    const email = await old.text(".account-pill__email");
    const [row] = (await cloudRows("select note_key, revision from public.notes")).filter((entry) =>
      entry.note_key.startsWith("vendor:"),
    );
    // Another client, an earlier version with its clock ten minutes ahead, writes the same note.
    const other = clientOf(gateway);
    const signedIn = await other.auth.signInWithPassword({ email, password: "studio-secret-2" });
    assert.equal(signedIn.error, null);
    const ahead = new Date(Date.now() + 10 * 60 * 1000).toISOString();
    const written = await other.from("notes").upsert(
      {
        user_id: signedIn.data.user.id,
        note_key: row.note_key,
        note: JSON.stringify({ rackwardNoteVersion: 2, authMethod: "none", notes: "Written on the laptop." }),
        updated_at: ahead,
        deleted_at: null,
      },
      { onConflict: "user_id,note_key" },
    );
    assert.equal(written.error, null);

    await old.press("Edit vendor note", "//section[contains(@class, 'vendor-section')]");
    await old.type("Additional Notes", "Written on the studio computer.", { replace: true });
    await old.press("Save Info");
    await old.waitForStatus(
      "Reinstall info saved here, but it was also changed on another computer. Choose which version to keep.",
    );
    await old.press("Compare versions");
    await old.seeText("Changed on another computer");
    await old.seeText("Written on the laptop.");
    await old.press("Keep this version");
    await old.waitForStatus("Reinstall info saved and synced.");
    assert.equal(await old.sees("Compare versions"), false);
    const [kept] = await cloudRows("select note, revision from public.notes where note_key = $1", [
      row.note_key,
    ]);
    assert.match(kept.note, /^rkc1:/, "the kept version is sealed in place of the clear one");
    assert.ok(Number(kept.revision) > Number(row.revision) + 1, "written over the other computer's revision");
    await old.press("Edit vendor note", "//section[contains(@class, 'vendor-section')]");
    await old.seeText("Written on the studio computer.");
    await old.press("Cancel");
  });

  test("a sign-out while the cloud is down holds across a restart", async () => {
    const [, fresh] = computers;
    await fresh.seeText("Sign out");
    await gateway.close();
    await fresh.press("Sign out");
    await fresh.waitFor("//button[normalize-space(.)='Sign In']", "the Sign In button");
    await fresh.close();
    await fresh.open();
    await fresh.waitFor("//button[normalize-space(.)='Sign In']", "the Sign In button after the restart");
    assert.equal(await fresh.sees("Sign out"), false, "the restart is signed out");
  });
});
