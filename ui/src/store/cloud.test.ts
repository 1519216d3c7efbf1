// The cloud sync of whole windows, each standing for one computer, against the backend's local
// stand-in with the real backend client.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sealedValue } from "../cloud/memory_keyring_for_tests";
import { type StandIn, startStandIn } from "../cloud/stand_in_for_tests";
import { useStandIn } from "../cloud/use_stand_in_for_tests";
import { emptyNote, normalizeNote, serializeNote } from "../library/notes";
import type { ScanRecord } from "../library/records";
import { summaryOf } from "../library/records";
import { singleWizard } from "../library/reinstall_wizard";
import {
  accountKeys,
  type Computer,
  makeComputer,
  newEmail,
  signInThroughDialog,
} from "./cloud_test_support";
import { activeScan, loadedHistory, plugin, scan, seed, storedScans } from "./test_support";

let standIn: StandIn;
beforeAll(async () => {
  standIn = await useStandIn();
}, 90_000);
afterAll(async () => {
  await standIn?.stop();
});

const password = "studio-secret";
const syncedPattern = /^Synced .+\.$/;

function computerWith(
  history: ScanRecord[],
  notes: Record<string, unknown> = {},
  times: Record<string, string> = {},
) {
  const computer = makeComputer(standIn, { stored: { history, notes, noteUpdatedAt: times } });
  seed(computer.store, {
    library: loadedHistory(history),
    notes: { notes, noteUpdatedAt: times },
  });
  return computer;
}

function oldScan(id: string, machineName = "Old Mac"): ScanRecord {
  return scan(id, [plugin({ name: `Plugin ${id}`, vendor: "FabFilter" })], { machineName });
}

function note(text: string) {
  return { ...emptyNote(), notes: text };
}

/** A first computer with an account, whose scans and notes are in the cloud. */
async function firstComputer(
  history: ScanRecord[],
  notes: Record<string, unknown>,
  times: Record<string, string>,
) {
  const email = newEmail("first");
  const computer = computerWith(history, notes, times);
  await computer.start();
  await signInThroughDialog(computer, "signup", email, password);
  await computer.settle();
  expect(computer.store.getState().account.syncStatus).toMatch(syncedPattern);
  return { computer, email };
}

async function signedInComputer(email: string, history: ScanRecord[] = [], notes = {}, times = {}) {
  const computer = computerWith(history, notes, times);
  await computer.start();
  await signInThroughDialog(computer, "signin", email, password);
  return computer;
}

const ids = (computer: Computer) => computer.store.getState().library.history.map((entry) => entry.id);

describe("the full sync between two computers", () => {
  it("brings every live scan newest first and every live note to a new computer, never a tombstoned one", async () => {
    const { computer: old, email } = await firstComputer(
      [
        oldScan("2025-03-03T10:00:00.000Z"),
        oldScan("2025-03-02T10:00:00.000Z"),
        oldScan("2025-03-01T10:00:00.000Z"),
      ],
      { "vendor:fabfilter": note("Serial in the FabFilter account"), "vendor:soundtoys": note("iLok") },
      { "vendor:fabfilter": "2025-03-01T10:00:00.000Z", "vendor:soundtoys": "2025-03-01T10:00:00.000Z" },
    );
    seed(old.store, { library: { activeScanId: "2025-03-02T10:00:00.000Z" } });
    old.store.getState().dialogs.requestScanDeletion();
    await old.store.getState().dialogs.confirmScanDeletion();
    old.store.getState().notes.openDialog("vendor", "vendor:soundtoys", "Soundtoys");
    await old.store.getState().notes.remove();
    await old.settle();
    expect(old.store.getState().window.status).toBe("Reinstall info deleted and synced.");

    const fresh = await signedInComputer(email);
    await fresh.settle();
    const state = fresh.store.getState();
    expect(ids(fresh)).toEqual(["2025-03-03T10:00:00.000Z", "2025-03-01T10:00:00.000Z"]);
    expect(state.library.activeScanId).toBe("2025-03-03T10:00:00.000Z");
    expect(activeScan(state)?.plugins.map((entry) => entry.name)).toEqual([
      "Plugin 2025-03-03T10:00:00.000Z",
    ]);
    expect(state.notes.notes).toEqual({
      "vendor:fabfilter": normalizeNote(note("Serial in the FabFilter account")),
    });
    expect(state.account.syncStatus).toMatch(syncedPattern);
    expect(storedScans(fresh.database).map((entry) => entry.id)).toEqual(ids(fresh));
    expect(fresh.database.contents().values["rackward-active-scan-id"]).toBe("2025-03-03T10:00:00.000Z");
    expect(fresh.database.contents().values["rackward-last-sync-at"]).toBe(state.account.lastSyncAt);
  }, 30_000);

  it("takes the note and the scan that another computer changed before this computer's download", async () => {
    const time = "2025-04-01T09:00:00.000Z";
    const { computer: first, email } = await firstComputer([], {}, {});
    const second = computerWith(
      [oldScan(time, "Second Mac")],
      { "vendor:acme": note("Second's text") },
      { "vendor:acme": time },
    );
    await second.start();
    await signInThroughDialog(second, "signin", email, password);
    await second.settle();
    // During the second computer's next sync, before its downloads, the first writes the same scan
    // and note through the checked writes, from the revisions the second computer made.
    let firstWrites: Promise<unknown> | null = null;
    second.beforeRequest = async (method, path) => {
      if (method !== "GET" || !/\/(scans|notes)$/.test(path)) return undefined;
      firstWrites ??= writeAsFirst();
      await firstWrites;
      return undefined;
    };
    const writeAsFirst = async () => {
      const userId = first.store.getState().account.session?.userId ?? "";
      const notes = await first.client.from("notes").select("note_key, revision");
      const scans = await first.client.from("scans").select("local_scan_id, revision");
      const noteWrite = await first.client.rpc("save_notes", {
        changes: [
          {
            note_key: "vendor:acme",
            note: sealedValue(
              accountKeys.keys.get(userId) ?? "",
              "vendor:acme",
              serializeNote(note("First's text")),
            ),
            base_revision: notes.data?.[0]?.revision,
          },
        ],
      });
      const scanWrite = await first.client.rpc("save_scans", {
        changes: [
          { local_scan_id: time, machine_name: "First Mac", base_revision: scans.data?.[0]?.revision },
        ],
      });
      expect([noteWrite.data?.[0]?.outcome, scanWrite.data?.[0]?.outcome]).toEqual(["saved", "saved"]);
    };
    second.state().account.requestFullSync("vendor-edit");
    await second.settle();
    const state = second.store.getState();
    expect(state.library.history.map((entry) => entry.machineName)).toEqual(["First Mac"]);
    expect(normalizeNote(state.notes.notes["vendor:acme"]).notes).toBe("First's text");
    expect([state.notes.sync.conflicts, state.account.scanSync.conflicts]).toEqual([{}, {}]);
    expect(state.account.syncStatus).toMatch(syncedPattern);
  }, 30_000);

  it("removes on the next sync of another computer a scan deleted on one, even against that computer's stale upload", async () => {
    const shared = oldScan("2025-05-01T10:00:00.000Z");
    const kept = oldScan("2025-05-02T10:00:00.000Z");
    const { computer: first, email } = await firstComputer([kept, shared], {}, {});
    const second = await signedInComputer(email, [kept, shared]);
    await second.settle();
    expect(ids(second)).toEqual([kept.id, shared.id]);

    seed(first.store, { library: { activeScanId: shared.id } });
    first.store.getState().dialogs.requestScanDeletion();
    first.store.getState().dialogs.confirmScanDeletion();
    await first.settle();
    expect(first.store.getState().account.syncStatus).toMatch(syncedPattern);

    // The second computer still holds the scan and, at its next start, uploads it with its older
    // time: the cloud keeps the deletion, and the download takes the scan away here too.
    const restarted = second.restart();
    await restarted.start();
    expect(restarted.store.getState().account.session?.userId).toBe(
      first.store.getState().account.session?.userId,
    );
    await restarted.settle();
    expect(ids(restarted)).toEqual([kept.id]);
    expect(restarted.store.getState().account.syncStatus).toMatch(syncedPattern);

    const { data } = await first.client.from("scans").select("local_scan_id, deleted_at");
    expect(data?.find((row) => row.local_scan_id === shared.id)?.deleted_at).not.toBeNull();
  }, 30_000);
});

/** Edits the vendor of the active scan's first plug-in, which starts a full sync. */
function editVendor(computer: Computer, vendor: string) {
  const state = computer.store.getState();
  const first = activeScan(state)?.plugins[0];
  if (!first) throw new Error("the active scan has no plug-in to edit");
  state.dialogs.openVendorEdit(first);
  computer.store.getState().dialogs.setVendorEditText(vendor);
  computer.store.getState().dialogs.saveVendor();
}

const runCount = (computer: Computer) =>
  computer.logged.filter(([label]) => label === "Starting Rackward cloud sync").length;

async function waitFor(check: () => boolean) {
  const deadline = Date.now() + 10_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** Holds requests until opened. */
function gate() {
  let open: () => void = () => undefined;
  const opened = new Promise<void>((resolve) => {
    open = resolve;
  });
  return { opened, open };
}

describe("work that overlaps a full sync", () => {
  /** A second computer signed in to the first one's account, synced and quiet. */
  async function secondComputer(label: string) {
    const { email } = await firstComputer([oldScan("2025-06-01T10:00:00.000Z", "First Mac")], {}, {});
    const local = oldScan("2025-06-02T10:00:00.000Z", "Second Mac");
    const second = await signedInComputer(
      email,
      [local],
      { "vendor:acme": note(`${label} note`) },
      { "vendor:acme": "2025-06-02T10:00:00.000Z" },
    );
    await second.settle();
    return second;
  }

  it("still ends in Synced when the download fails, with the local data unchanged but for the order", async () => {
    const { email } = await firstComputer([oldScan("2025-07-05T10:00:00.000Z", "First Mac")], {}, {});
    const older = oldScan("2025-07-01T10:00:00.000Z");
    const newer = oldScan("2025-07-02T10:00:00.000Z");
    const notes = { "vendor:acme": note("Local note") };
    const second = computerWith([older, newer], notes, { "vendor:acme": "2025-07-01T10:00:00.000Z" });
    await second.start();
    second.beforeRequest = (method, path) =>
      method === "GET" && path.endsWith("/scans")
        ? new Response(JSON.stringify({ message: "upstream connect error" }), {
            status: 500,
            headers: { "content-type": "application/json" },
          })
        : undefined;
    await signInThroughDialog(second, "signin", email, password);
    await second.settle();
    const state = second.store.getState();
    expect(state.account.syncStatus).toMatch(syncedPattern);
    expect(ids(second)).toEqual([newer.id, older.id]);
    expect(state.notes.notes).toEqual(notes);
    expect(second.logged).toContainEqual(["Cloud download failed:", "upstream connect error"]);
  }, 30_000);

  it("stops quietly when the user signs out in the middle, leaving the local data as it was", async () => {
    const second = await secondComputer("Signed out");
    const before = second.store.getState();
    let signedOut: Promise<void> | null = null;
    second.beforeRequest = (method) => {
      if (method === "GET") signedOut ??= second.store.getState().account.signOut();
      return undefined;
    };
    editVendor(second, "Edited before the sign-out");
    const edited = second.store.getState();
    await waitFor(() => signedOut !== null);
    await signedOut;
    await second.settle();
    const state = second.store.getState();
    expect(state.account.session).toBeNull();
    expect(state.account.syncStatus).toBe("");
    expect(state.window.status).toBe("Signed out.");
    expect(state.library.history).toBe(edited.library.history);
    expect(state.notes.notes).toBe(before.notes.notes);
    expect(second.logged.some(([label]) => label === "Sync failed:")).toBe(false);
  }, 30_000);

  it("makes exactly one more run for the requests made while a sync runs, and loses nothing made meanwhile", async () => {
    const second = await secondComputer("Overlap");
    const held = gate();
    let holding = false;
    second.beforeRequest = async (method, path) => {
      if (method === "POST" && path.endsWith("/rpc/save_scans") && !holding) {
        holding = true;
        await held.opened;
      }
      return undefined;
    };
    const runsBefore = runCount(second);
    editVendor(second, "First edit");
    await waitFor(() => holding);
    // Meanwhile: a new scan and a vendor edit, each asking for a full sync, and a saved note.
    const made = oldScan("2025-08-01T10:00:00.000Z", "Second Mac");
    // As a scan completing meanwhile leaves it: stored, held whole and active.
    void second.database.changeScanHistory({ put: [made], remove: [], activeScanId: made.id });
    const { history, heldScans } = second.state().library;
    seed(second.store, {
      library: {
        history: [summaryOf(made), ...history],
        heldScans: [made, ...heldScans],
        activeScanId: made.id,
      },
    });
    editVendor(second, "Edited during the sync");
    editVendor(second, "Edited again during the sync");
    second.store.getState().notes.openDialog("vendor", "vendor:new", "New");
    second.store.getState().notes.edit({ notes: "Written during the sync" });
    await second.store.getState().notes.save();
    held.open();
    await second.settle();

    expect(runCount(second) - runsBefore).toBe(2);
    const state = second.store.getState();
    expect(state.library.activeScanId).toBe(made.id);
    expect(storedScans(second.database).map((entry) => entry.plugins[0]?.vendor)).toEqual([
      "Edited again during the sync",
      "First edit",
      "FabFilter",
    ]);
    expect(normalizeNote(state.notes.notes["vendor:new"]).notes).toBe("Written during the sync");
    expect(state.account.syncStatus).toMatch(syncedPattern);
    const { data } = await second.client.from("scans").select("local_scan_id, scan_json");
    const cloudCopy = data?.find((row) => row.local_scan_id === made.id);
    expect(cloudCopy?.scan_json.plugins[0].vendor).toBe("Edited again during the sync");
  }, 30_000);

  it("keeps a note saved while the sync downloads", async () => {
    const second = await secondComputer("Before");
    const held = gate();
    let downloading = false;
    second.beforeRequest = async (method) => {
      if (method === "GET") {
        downloading = true;
        await held.opened;
      }
      return undefined;
    };
    editVendor(second, "Start a sync");
    await waitFor(() => downloading);
    second.store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    second.store.getState().notes.edit({ notes: "Changed while syncing" });
    await second.store.getState().notes.save();
    held.open();
    await second.settle();
    expect(normalizeNote(second.store.getState().notes.notes["vendor:acme"]).notes).toBe(
      "Changed while syncing",
    );
    expect(second.database.contents().notes["vendor:acme"]).toMatchObject({ notes: "Changed while syncing" });
  }, 30_000);
});

describe("the account dialog", () => {
  const authRequests = (computer: Computer) =>
    computer.requests.filter((request) => request.includes("/auth/v1/"));

  it.each([
    ["forgot", { email: "  " }, "Enter your email address."],
    ["reset", { newPassword: "12345" }, "Enter a new password with at least 6 characters."],
    ["signin", { email: "me@example.com", password: "" }, "Enter your email and password."],
    ["signup", { email: "", password: "secret1", termsAccepted: true }, "Enter your email and password."],
    [
      "signup",
      { email: "me@example.com", password: "secret1" },
      "Please confirm that you agree to the Terms & Conditions and Privacy Policy.",
    ],
  ] as const)("in %s mode refuses %j without asking the backend", async (mode, fields, message) => {
    const computer = makeComputer(standIn);
    await computer.start();
    const before = authRequests(computer).length;
    computer.store.getState().account.openDialog(mode, "leave-wizard");
    computer.store.getState().account.edit(fields);
    await computer.store.getState().account.submit();
    const state = computer.store.getState();
    expect(state.account.dialog).toMatchObject({ open: true, mode, message });
    expect(state.account.busy).toBe(false);
    expect(authRequests(computer).length).toBe(before);
  });

  it("signs up, closes the dialog, says so and syncs the local scans", async () => {
    const computer = computerWith([oldScan("2025-09-01T10:00:00.000Z")]);
    await computer.start();
    const email = newEmail("signup");
    await signInThroughDialog(computer, "signup", `  ${email} `, password);
    let state = computer.store.getState();
    expect(state.account.session?.email).toBe(email);
    expect(state.window.status).toBe("Account created. You are signed in.");
    expect(state.account.syncStatus).toBe("Signed in. Syncing local data...");
    expect(state.account.dialog).toMatchObject({
      open: false,
      password: "",
      message: "",
      email: `  ${email} `,
    });
    await computer.settle();
    state = computer.store.getState();
    expect(state.account.syncStatus).toMatch(syncedPattern);
    const { data } = await computer.client.from("scans").select("local_scan_id");
    expect(data).toEqual([{ local_scan_id: "2025-09-01T10:00:00.000Z" }]);
    expect(JSON.stringify(computer.logged)).not.toContain(password);
  });

  it.each([
    ["a wrong password", "signin", "wrong-password", "Invalid login credentials"],
    [
      "a password of five characters for a new account",
      "signup",
      "12345",
      "Password should be at least 6 characters.",
    ],
  ] as const)("shows the backend's own message for %s", async (_case, mode, typed, message) => {
    const { email } = await firstComputer([], {}, {});
    const computer = makeComputer(standIn);
    await computer.start();
    await signInThroughDialog(computer, mode, mode === "signup" ? newEmail("weak") : email, typed);
    const state = computer.store.getState();
    expect(state.account.dialog).toMatchObject({ open: true, mode, message });
    expect(state.account.session).toBeNull();
    expect(state.account.busy).toBe(false);
  });

  it("recovers a forgotten password through the mail link and the reset mode", async () => {
    const { email } = await firstComputer([], {}, {});
    const computer = makeComputer(standIn);
    await computer.start();
    const state = () => computer.store.getState();
    state().account.openDialog("signin", "leave-wizard");
    state().account.edit({ email, password: "typed" });
    state().account.switchMode("forgot");
    expect(state().account.dialog).toMatchObject({ mode: "forgot", password: "", email });
    await state().account.submit();
    expect(state().account.dialog.message).toBe("Password reset email sent. Check your inbox.");

    // The mail's link leads through the auth server to the maker's page with a one-time code, which
    // the page hands to the window as a rackward: link.
    const [mail] = (await standIn.outbox(email)).filter((sent) => sent.link.includes("type=recovery"));
    const followed = await fetch(mail?.link ?? "http://invalid", { redirect: "manual" });
    const code = new URL(followed.headers.get("location") ?? "http://invalid").searchParams.get("code") ?? "";
    expect(code).not.toBe("");
    await state().account.openLink({ action: "reset-password", code });
    expect(state().account.dialog).toMatchObject({
      open: true,
      mode: "reset",
      email,
      message: "Enter a new password for your Rackward account.",
    });
    // A code is good once: the same link again is refused, and signs nobody in.
    const again = makeComputer(standIn);
    await again.start();
    await again.state().account.openLink({ action: "reset-password", code });
    expect(again.state().account.session).toBeNull();
    expect(again.state().account.dialog).toMatchObject({ open: true, mode: "forgot" });
    state().account.edit({ newPassword: "a-new-secret" });
    await state().account.submit();
    expect(state().window.status).toBe("Password updated.");
    expect(state().account.dialog).toMatchObject({ open: false, newPassword: "", password: "" });

    await state().account.signOut();
    await signInThroughDialog(computer, "signin", email, "a-new-secret");
    expect(state().window.status).toBe("Signed in.");
  });

  it("signs out at once, and says so plainly when the backend does not answer within 5 seconds", async () => {
    const history = [oldScan("2025-09-02T10:00:00.000Z")];
    const { computer } = await firstComputer(history, {}, {});
    computer.beforeRequest = (_method, path) =>
      path.endsWith("/logout") ? new Promise(() => undefined) : undefined;
    const signingOut = computer.store.getState().account.signOut();
    let state = computer.store.getState();
    expect(state.account).toMatchObject({ session: null, syncStatus: "", busy: true });
    // Said once the stored session is gone, before the backend answers.
    await waitFor(() => computer.store.getState().window.status === "Signed out.");
    expect(computer.store.getState().account.busy).toBe(true);
    await signingOut;
    state = computer.store.getState();
    expect(state.window.status).toBe(
      "Signed out locally. Restart the app if Supabase still shows an active session.",
    );
    expect(state.account.busy).toBe(false);
    expect(computer.logged).toContainEqual([
      "Supabase sign out did not complete cleanly:",
      "Sign out timed out.",
    ]);
    expect(ids(computer)).toEqual([history[0]?.id]);

    // The session was removed from this computer before the backend was asked: a restart is signed out.
    const restarted = computer.restart();
    await restarted.start();
    await restarted.settle();
    expect(restarted.state().account.session).toBeNull();
    expect(restarted.logged).toContainEqual(["Supabase session restored:", { found: false }]);
  }, 30_000);

  it("restores a stored session at start and syncs a moment later", async () => {
    const { computer } = await firstComputer([oldScan("2025-09-03T10:00:00.000Z")], {}, {});
    const restarted = computer.restart();
    await restarted.start();
    expect(restarted.store.getState().account.session?.email).toBe(
      computer.store.getState().account.session?.email,
    );
    await restarted.settle();
    expect(restarted.logged).toContainEqual(["Supabase session restored:", { found: true }]);
    expect(restarted.logged.find(([label]) => label === "Starting Rackward cloud sync")?.[1]).toMatchObject({
      source: "auth-state-change",
    });
    expect(restarted.store.getState().account.syncStatus).toMatch(syncedPattern);
  });

  it("keeps the e-mail when closed and opens the terms and privacy pages without ticking the box", async () => {
    const computer = makeComputer(standIn);
    computer.host.openUrl.mockResolvedValue(undefined);
    const state = () => computer.store.getState();
    state().account.openDialog("signup", "leave-wizard");
    state().account.edit({ email: "me@example.com", password: "secret1" });
    await state().account.openTermsPage();
    await state().account.openPrivacyPage();
    expect(computer.host.openUrl.mock.calls).toEqual([
      ["https://maker.example/terms"],
      ["https://maker.example/privacy"],
    ]);
    expect(state().account.dialog.termsAccepted).toBe(false);
    state().account.edit({ termsAccepted: true });
    state().account.closeDialog();
    expect(state().account.dialog).toEqual({
      open: false,
      mode: "signup",
      email: "me@example.com",
      password: "",
      newPassword: "",
      termsAccepted: false,
      message: "",
    });
  });
});

describe("the Reinstall Wizard and the account dialog", () => {
  const wizardPlugin = plugin({ name: "Pro-Q 3", vendor: "FabFilter" });
  const loadedPlan = { plan: { steps: ["Download"] }, loading: false, error: "", request: 3 };

  function computerWithWizard() {
    const computer = makeComputer(standIn);
    seed(computer.store, { wizard: { current: singleWizard(wizardPlugin), plan: loadedPlan } });
    return computer;
  }

  it("puts the wizard aside for the top bar's Sign In and brings it back, without its plan, once signed in", async () => {
    const { email } = await firstComputer([], {}, {});
    const computer = computerWithWizard();
    await computer.start();
    computer.store.getState().account.openDialog("signin", "stash-wizard");
    let state = computer.store.getState();
    expect(state.wizard.current).toBeNull();
    expect(state.wizard.plan).toMatchObject({ plan: null, loading: false, error: "" });
    expect(state.wizard.stashed).toEqual(singleWizard(wizardPlugin));
    await signInThroughDialog(computer, "signin", email, password);
    state = computer.store.getState();
    expect(state.wizard.current).toEqual(singleWizard(wizardPlugin));
    expect(state.wizard.plan.plan).toBeNull();
    expect(state.wizard.stashed).toBeNull();
    await computer.settle();
  });

  it("drops a wizard put aside when the dialog is closed, and leaves it alone for the first-scan screen's opener", () => {
    const computer = computerWithWizard();
    computer.store.getState().account.openDialog("signup", "stash-wizard");
    computer.store.getState().account.closeDialog();
    expect(computer.state().wizard).toMatchObject({ current: null, stashed: null });

    const other = computerWithWizard();
    other.store.getState().dialogs.signInFromFirstScanScreen();
    expect(other.state().wizard).toMatchObject({
      current: singleWizard(wizardPlugin),
      plan: loadedPlan,
      stashed: null,
    });
    expect(other.state().account.dialog).toMatchObject({ open: true, mode: "signin" });
  });

  it("closes the wizard and clears its plan on sign-out", async () => {
    const { computer } = await firstComputer([], {}, {});
    seed(computer.store, { wizard: { current: singleWizard(wizardPlugin), plan: loadedPlan } });
    await computer.state().account.signOut();
    expect(computer.state().wizard).toMatchObject({
      current: null,
      plan: { plan: null, loading: false, error: "" },
    });
    expect(computer.state().window.status).toBe("Signed out.");
  });
});

describe("an account that must confirm its address first", () => {
  let confirming: StandIn;
  beforeAll(async () => {
    confirming = await startStandIn(["--confirm-email"]);
  }, 90_000);
  afterAll(async () => {
    await confirming?.stop();
  });

  it("keeps the dialog open in sign-in mode with the e-mail, and shows the backend's word until confirmed", async () => {
    const computer = makeComputer(confirming);
    await computer.start();
    const email = newEmail("confirm");
    await signInThroughDialog(computer, "signup", email, password);
    let state = computer.store.getState();
    expect(state.account.session).toBeNull();
    expect(state.account.dialog).toMatchObject({
      open: true,
      mode: "signin",
      email,
      password: "",
      message: "Account created. Check your email to confirm your account, then sign in.",
    });

    computer.store.getState().account.edit({ password });
    await computer.store.getState().account.submit();
    expect(computer.store.getState().account.dialog.message).toBe("Email not confirmed");

    const [mail] = await confirming.outbox(email);
    await fetch(mail?.link ?? "http://invalid", { redirect: "manual" });
    computer.store.getState().account.edit({ password });
    await computer.store.getState().account.submit();
    state = computer.store.getState();
    expect(state.account.session?.email).toBe(email);
    expect(state.window.status).toBe("Signed in.");
    await computer.settle();
  });
});
