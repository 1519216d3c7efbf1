// The cloud sync of one window against a backend in memory: what reaches the cloud, what comes back,
// the sync status line, changes made on two computers kept for the user's choice, and a sign-out at
// every step stopping the sync without a trace.
import { describe, expect, it } from "vitest";
import type { MemoryBackend } from "../../cloud/memory_backend_for_tests";
import { type MemoryKeyring, memoryKeyring, sealedValue } from "../../cloud/memory_keyring_for_tests";
import { plugin, scan } from "../../library/__tests__/fixtures";
import { scanRowOf } from "../../library/cloud_rows";
import type { NoteSealer } from "../../library/note_protection";
import { emptyNote, serializeNote } from "../../library/notes";
import { summaryOf } from "../../library/records";
import { scanFingerprint } from "../../library/scan_sync_state";
import {
  deletedNoteSyncedText,
  noteDeleteFailedText,
  noteKeyMissingSyncText,
  noteSyncedText,
  noteSyncFailedText,
  syncedText,
  syncStatusTexts,
} from "../../library/sync_status";
import {
  activeScan,
  cloudOver,
  deferred,
  loadedHistory,
  makeTestStore,
  seed,
  signedInAs,
  signedInBackend,
  storedScans,
  type TestStore,
  testTime,
} from "../test_support";

const localScan = scan("2025-02-01T10:00:00.000Z", [plugin({ name: "Pro-Q 3", vendor: "FabFilter" })]);
const olderLocalScan = scan("2025-01-01T10:00:00.000Z", [plugin({ name: "Pro-C 2", vendor: "FabFilter" })]);
const cloudScan = scan("2025-03-01T10:00:00.000Z", [plugin({ name: "Decapitator", vendor: "Soundtoys" })], {
  machineName: "Other Mac",
});
const localNote = { ...emptyNote(), notes: "Serial in the FabFilter account" };
const cloudNote = { ...emptyNote(), notes: "iLok" };

/** The cloud's copy of a note as this computer's key seals it. */
const sealed = (key: string, note: unknown) => sealedValue("key-1", key, serializeNote(note));

/** A window signed in to a backend that holds another computer's scan and note. */
function signedInWindow(
  backend: MemoryBackend = signedInBackend(),
  now?: () => Date,
  noteSealer?: NoteSealer,
  keyring: MemoryKeyring = memoryKeyring({ "user-1": "key-1" }),
) {
  const localNotes = {
    notes: { "vendor:fabfilter": localNote },
    noteUpdatedAt: { "vendor:fabfilter": testTime },
  };
  const test = makeTestStore({
    cloud: cloudOver(backend),
    keyring,
    now,
    noteSealer,
    stored: { history: [localScan, olderLocalScan], ...(noteSealer ? {} : localNotes) },
  });
  const session = backend.heldSession();
  if (!session) throw new Error("the backend holds no session");
  backend.writeScanAsOther(scanRowOf(cloudScan, session.userId, testTime));
  backend.writeNoteAsOther(session.userId, "vendor:soundtoys", sealed("vendor:soundtoys", cloudNote));
  seed(test.store, {
    library: loadedHistory([localScan, olderLocalScan]),
    notes: localNotes,
    account: signedInAs(session),
  });
  return { ...test, backend, keyring };
}

/** A sync state as the local data holds it. */
function storedSync(test: TestStore, key: "rackward-note-sync" | "rackward-scan-sync") {
  return JSON.parse(test.database.contents().values[key] ?? "{}");
}

/** Every text the sync status line showed, in order. */
function syncStatusesOf(test: TestStore): string[] {
  const shown: string[] = [];
  test.store.subscribe((state, before) => {
    if (state.account.syncStatus !== before.account.syncStatus) shown.push(state.account.syncStatus);
  });
  return shown;
}

async function fullSync(test: TestStore) {
  test.state().account.requestFullSync("signin");
  await test.state().account.whenCloudIdle();
}

/** The log of a full sync of the window above, step by step; it names counts, ids and keys only. */
const syncLog = {
  start: [
    "Starting Rackward cloud sync",
    { source: "signin", userId: "user-1", localScanCount: 2, localNoteCount: 1 },
  ],
  scans: [
    "Uploading scans to Supabase:",
    { count: 2, ids: [localScan.id, olderLocalScan.id], deletions: [] },
  ],
  scansWritten: ["Supabase scan upload result:", { count: 2, conflicts: 0, deleted: 0 }],
  notes: ["Uploading notes to Supabase:", { count: 1, keys: ["vendor:fabfilter"] }],
  notesWritten: ["Supabase notes upload result:", { count: 1, conflicts: 0 }],
};

describe("a full sync", () => {
  it("uploads every local scan and note, merges what the cloud holds, and says Synced", async () => {
    const test = signedInWindow();
    const statuses = syncStatusesOf(test);
    await fullSync(test);
    const state = test.state();
    expect(test.backend.scans.map((row) => row.local_scan_id).sort()).toEqual(
      [olderLocalScan.id, localScan.id, cloudScan.id].sort(),
    );
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.note).toBe(
      sealed("vendor:fabfilter", localNote),
    );
    expect(state.library.history.map((entry) => entry.id)).toEqual([
      cloudScan.id,
      localScan.id,
      olderLocalScan.id,
    ]);
    expect(state.library.activeScanId).toBe(localScan.id);
    expect(state.notes.notes).toEqual({ "vendor:fabfilter": localNote, "vendor:soundtoys": cloudNote });
    expect(statuses).toEqual([syncStatusTexts.syncing, syncedText(testTime)]);
    expect(state.account.lastSyncAt).toBe(testTime);
    const stored = test.database.contents();
    expect(stored.values["rackward-last-sync-at"]).toBe(testTime);
    expect(storedScans(test.database).map((entry) => entry.id)).toEqual([
      cloudScan.id,
      localScan.id,
      olderLocalScan.id,
    ]);
    expect(stored.notes["vendor:soundtoys"]).toEqual(cloudNote);
    expect(test.logged).toEqual([
      syncLog.start,
      syncLog.scans,
      syncLog.scansWritten,
      syncLog.notes,
      syncLog.notesWritten,
    ]);
    // The times and revisions are the cloud's, kept for the next start.
    const cloudNoteRow = test.backend.notes.find((row) => row.note_key === "vendor:fabfilter");
    expect(state.notes.noteUpdatedAt["vendor:fabfilter"]).toBe(cloudNoteRow?.updated_at);
    expect(storedSync(test, "rackward-note-sync")).toEqual({
      userId: "user-1",
      records: {
        "vendor:fabfilter": { revision: 1, syncedAt: cloudNoteRow?.updated_at },
        "vendor:soundtoys": { revision: 1, syncedAt: "2025-03-05T15:00:01.000Z" },
      },
      conflicts: {},
    });
    expect(storedSync(test, "rackward-scan-sync")).toMatchObject({
      userId: "user-1",
      records: {
        [cloudScan.id]: { revision: 1, fingerprint: scanFingerprint(cloudScan) },
        [localScan.id]: { revision: 1, fingerprint: scanFingerprint(localScan) },
      },
      deletions: {},
    });
  });

  it("sends only what changed here since, the next time", async () => {
    const test = signedInWindow();
    await fullSync(test);
    test.logged.length = 0;
    const calls = test.backend.calls.length;
    await fullSync(test);
    expect(test.backend.calls.slice(calls)).not.toContain("saveScans");
    expect(test.backend.calls.slice(calls)).not.toContain("saveNotes");
    expect(test.logged).toContainEqual(["No local scans to upload.", undefined]);
    expect(test.logged).toContainEqual(["No local notes to upload.", undefined]);
    expect(test.backend.notes.map((row) => row.revision)).toEqual([1, 1]);
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
  });

  it("uploads nothing from a window with nothing, and leaves its history empty", async () => {
    const backend = signedInBackend();
    const test = { ...makeTestStore({ cloud: cloudOver(backend) }), backend };
    seed(test.store, { library: { historyLoaded: true }, account: { session: backend.heldSession() } });
    await fullSync(test);
    expect(test.backend.calls).toEqual([
      "currentSession",
      "currentSession",
      "currentSession",
      "currentSession",
      "downloadScans",
      "downloadNotes",
      "currentSession",
    ]);
    expect(test.state().library.history).toEqual([]);
    expect(storedScans(test.database)).toEqual([]);
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
    expect(test.logged).toEqual([
      [
        "Starting Rackward cloud sync",
        { source: "signin", userId: "user-1", localScanCount: 0, localNoteCount: 0 },
      ],
      ["No local scans to upload.", undefined],
      ["No local notes to upload.", undefined],
    ]);
  });

  it("starts only while signed in, and then leaves the sync status alone", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { session: null, syncStatus: syncStatusTexts.signInForNotes } });
    await fullSync(test);
    expect(test.backend.calls).toEqual([]);
    expect(test.state().account.syncStatus).toBe(syncStatusTexts.signInForNotes);
  });

  it("stops before Syncing... when the backend holds another user", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: syncStatusTexts.signedInSyncing } });
    test.backend.holdSession(test.backend.addAccount("other@example.com", "x"));
    const statuses = syncStatusesOf(test);
    await fullSync(test);
    expect(statuses).toEqual([""]);
    expect(test.backend.calls).toEqual(["currentSession"]);
  });

  it.each([
    [
      "the scan upload fails",
      "saveScans",
      "upstream connect error",
      syncStatusTexts.paused,
      [
        syncLog.start,
        syncLog.scans,
        ["Supabase scan upload error:", "upstream connect error"],
        ["Sync failed:", "Scan upload failed: upstream connect error"],
      ],
    ],
    [
      "the notes upload fails",
      "saveNotes",
      "upstream connect error",
      syncStatusTexts.paused,
      [
        syncLog.start,
        syncLog.scans,
        syncLog.scansWritten,
        syncLog.notes,
        ["Supabase notes upload error:", "upstream connect error"],
        ["Sync failed:", "Notes upload failed: upstream connect error"],
      ],
    ],
    [
      "an upload is refused as no longer signed in",
      "saveScans",
      "JWT expired",
      "",
      [
        syncLog.start,
        syncLog.scans,
        ["Supabase scan upload error:", "JWT expired"],
        ["Cloud sync stopped because the user signed out.", "Scan upload failed: JWT expired"],
      ],
    ],
    [
      "the download fails",
      "downloadScans",
      "upstream connect error",
      syncedText(testTime),
      [
        syncLog.start,
        syncLog.scans,
        syncLog.scansWritten,
        syncLog.notes,
        syncLog.notesWritten,
        ["Cloud download failed:", "upstream connect error"],
      ],
    ],
    [
      "the download is refused as no longer signed in",
      "downloadNotes",
      "new row violates row-level security policy",
      "",
      [
        syncLog.start,
        syncLog.scans,
        syncLog.scansWritten,
        syncLog.notes,
        syncLog.notesWritten,
        ["Cloud download skipped because the user signed out.", undefined],
      ],
    ],
  ] as const)(
    "keeps the local data when %s, and ends as it says",
    async (_, failing, message, status, log) => {
      const test = signedInWindow();
      const before = test.state();
      test.backend.beforeCall = (operation) => {
        if (operation === failing) throw new Error(message);
      };
      await fullSync(test);
      expect(test.state().account.syncStatus).toBe(status);
      expect(test.state().library.history).toEqual(before.library.history);
      expect(test.state().notes.notes).toEqual(before.notes.notes);
      expect(test.state().account.lastSyncAt).toBe(status === syncedText(testTime) ? testTime : "");
      expect(test.logged).toEqual(log);
    },
  );

  it("keeps a scan deleted and a note saved while the download runs", async () => {
    let later = false;
    const test = signedInWindow(
      signedInBackend(),
      () => new Date(later ? "2025-03-06T00:00:00.000Z" : testTime),
    );
    test.backend.beforeCall = async (operation) => {
      if (operation !== "downloadScans") return;
      later = true;
      test.state().library.chooseScan(olderLocalScan.id);
      test.state().dialogs.requestScanDeletion();
      test.state().dialogs.confirmScanDeletion();
      test.state().notes.openDialog("vendor", "vendor:soundtoys", "Soundtoys");
      test.state().notes.edit({ notes: "Changed while syncing" });
      await test.state().notes.save();
    };
    await fullSync(test);
    const state = test.state();
    expect(state.library.history.map((entry) => entry.id)).toEqual([cloudScan.id, localScan.id]);
    expect(state.library.activeScanId).toBe(localScan.id);
    expect(state.notes.notes["vendor:soundtoys"]).toMatchObject({ notes: "Changed while syncing" });
  });

  it("keeps the scan active that the user chose while the sync ran, though another is newer", async () => {
    const test = signedInWindow();
    test.backend.beforeCall = (operation) => {
      if (operation === "downloadNotes") test.state().library.chooseScan(olderLocalScan.id);
    };
    await fullSync(test);
    expect(test.state().library.activeScanId).toBe(olderLocalScan.id);
  });

  it("runs once more for requests made meanwhile, uploading what was made since", async () => {
    const test = signedInWindow();
    const newScan = scan("2025-04-01T10:00:00.000Z", [plugin({ name: "EchoBoy", vendor: "Soundtoys" })]);
    let held = false;
    test.backend.beforeCall = (operation) => {
      if (operation !== "saveScans" || held) return;
      held = true;
      // As a scan completing meanwhile leaves it: stored, and held whole.
      void test.database.changeScanHistory({ put: [newScan], remove: [], activeScanId: newScan.id });
      const { history, heldScans } = test.state().library;
      seed(test.store, {
        library: {
          history: [summaryOf(newScan), ...history],
          heldScans: [newScan, ...heldScans],
          activeScanId: newScan.id,
        },
      });
      test.state().account.requestFullSync("scan-complete");
      test.state().account.requestFullSync("vendor-edit");
    };
    await fullSync(test);
    const runs = test.logged.filter(([label]) => label === "Starting Rackward cloud sync");
    expect(runs.map(([, detail]) => (detail as { source: string }).source)).toEqual([
      "signin",
      "vendor-edit",
    ]);
    expect(test.backend.scans.map((row) => row.local_scan_id)).toContain(newScan.id);
    expect(test.state().library.history[0]?.id).toBe(newScan.id);
  });

  it("drops a sync asked for meanwhile when the user signs out before it starts, emptying the line", async () => {
    // The first sync stores the merged notes, sealed, when the user signs out; it still ends
    // in Synced, and the sync asked for meanwhile then finds nobody signed in.
    let releaseSealing: () => void = () => undefined;
    const sealing = new Promise<void>((resolve) => {
      releaseSealing = resolve;
    });
    const test = signedInWindow(signedInBackend(), undefined, {
      seal: async (values) => {
        await sealing;
        return Object.fromEntries(Object.entries(values).map(([key, text]) => [key, `rk1:${text}`]));
      },
      open: async () => ({}),
    });
    test.backend.beforeCall = (operation) => {
      if (operation === "saveScans") test.state().account.requestFullSync("vendor-edit");
      if (operation !== "downloadNotes") return;
      setTimeout(() => {
        void test.state().account.signOut();
        releaseSealing();
      }, 10);
    };
    const statuses = syncStatusesOf(test);
    await fullSync(test);
    expect(test.logged.filter(([label]) => label === "Starting Rackward cloud sync")).toHaveLength(1);
    expect(statuses.slice(-2)).toEqual([syncedText(testTime), ""]);
  });

  it("is idle only once tracked cloud work and the sync it asked for are done", async () => {
    const test = signedInWindow();
    const work = deferred<void>();
    test
      .state()
      .account.trackCloudWork(work.promise.then(() => test.state().account.requestFullSync("notes-key")));
    let idle = false;
    const waiting = test
      .state()
      .account.whenCloudIdle()
      .then(() => {
        idle = true;
      });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(idle).toBe(false);
    work.resolve();
    await waiting;
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
    expect(test.logged[0]).toEqual([
      "Starting Rackward cloud sync",
      { source: "notes-key", userId: "user-1", localScanCount: 2, localNoteCount: 1 },
    ]);
  });

  it("is waited for until the backend answers, however long it takes", async () => {
    const test = signedInWindow();
    test.backend.beforeCall = () => new Promise((resolve) => setTimeout(resolve, 5));
    await fullSync(test);
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
    const { notes, noteUpdatedAt } = test.state().notes;
    seed(test.store, {
      notes: {
        notes: { ...notes, "vendor:fabfilter": cloudNote },
        noteUpdatedAt: { ...noteUpdatedAt, "vendor:fabfilter": "later" },
      },
    });
    const answer = test.state().account.syncNote("vendor:fabfilter", "save");
    await test.state().account.whenCloudIdle();
    expect(await answer).toBe("synced");
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.revision).toBe(2);
  });
});

describe("changes made here and on another computer", () => {
  const theirNote = { ...emptyNote(), notes: "Changed on the other computer" };
  const conflictText = "1 reinstall note was changed on another computer too. Choose which version to keep.";

  /** A window that synced once, then the note and the scan changed both here and on another computer. */
  async function changedOnBoth() {
    const test = signedInWindow();
    await fullSync(test);
    test.backend.writeNoteAsOther("user-1", "vendor:fabfilter", sealed("vendor:fabfilter", theirNote));
    const theirs = {
      ...localScan,
      plugins: localScan.plugins.map((entry) => ({ ...entry, vendor: "Fab Filter" })),
    };
    test.backend.writeScanAsOther(scanRowOf(theirs, "user-1", testTime));
    const mine = {
      ...localScan,
      plugins: localScan.plugins.map((entry) => ({ ...entry, vendor: "FabFilter AB" })),
    };
    seed(test.store, {
      library: {
        heldScans: test.state().library.heldScans.map((entry) => (entry.id === localScan.id ? mine : entry)),
      },
      notes: {
        notes: { ...test.state().notes.notes, "vendor:fabfilter": { ...localNote, notes: "Changed here" } },
        noteUpdatedAt: {
          ...test.state().notes.noteUpdatedAt,
          "vendor:fabfilter": "2025-03-06T00:00:00.000Z",
        },
      },
    });
    return { test, theirs, mine };
  }

  it("are never called synced: both versions wait, each side as it was", async () => {
    const { test, theirs, mine } = await changedOnBoth();
    const statuses = syncStatusesOf(test);
    await fullSync(test);
    const state = test.state();
    expect(statuses).toEqual([
      syncStatusTexts.syncing,
      "1 reinstall note and 1 scan were changed on another computer too. Choose which versions to keep.",
    ]);
    expect(state.notes.notes["vendor:fabfilter"]).toMatchObject({ notes: "Changed here" });
    expect(state.notes.sync.conflicts["vendor:fabfilter"]).toMatchObject({ note: theirNote, revision: 2 });
    expect(state.library.heldScans.find((entry) => entry.id === localScan.id)).toEqual(mine);
    expect(state.account.scanSync.conflicts[localScan.id]).toMatchObject({
      scan: { plugins: theirs.plugins },
      revision: 2,
    });
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.revision).toBe(2);
    expect(storedSync(test, "rackward-scan-sync").conflicts[localScan.id].revision).toBe(2);

    // A sync meanwhile sends neither again, and still says what waits.
    await fullSync(test);
    expect(test.state().account.syncStatus).toBe(statuses[1]);
    expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)?.revision).toBe(2);
  });

  it("keeps this computer's scan, sending it over the other one, or takes the other's", async () => {
    const { test, theirs, mine } = await changedOnBoth();
    await fullSync(test);
    test.state().account.keepScanVersion(localScan.id);
    await test.state().account.whenCloudIdle();
    const row = test.backend.scans.find((entry) => entry.local_scan_id === localScan.id);
    expect(row).toMatchObject({ revision: 3, scan_json: { plugins: mine.plugins } });
    expect(test.state().account.scanSync.conflicts).toEqual({});
    expect(test.state().account.syncStatus).toBe(conflictText);

    const other = await changedOnBoth();
    await fullSync(other.test);
    seed(other.test.store, { library: { activeScanId: localScan.id } });
    await other.test.state().account.takeOtherScanVersion(localScan.id);
    expect(activeScan(other.test.state())?.plugins).toEqual(theirs.plugins);
    expect(other.test.state().library.activeScanId).toBe(localScan.id);
    expect(storedScans(other.test.database)[1]?.plugins[0]?.vendor).toBe("Fab Filter");
    await fullSync(other.test);
    expect(other.test.backend.scans.find((entry) => entry.local_scan_id === localScan.id)?.revision).toBe(2);
    const calls = other.test.backend.calls.length;
    const reads = other.test.host.readScanHistory.mock.calls.length;
    other.test.state().account.keepScanVersion("no-such-scan");
    await other.test.state().account.takeOtherScanVersion("no-such-scan");
    await other.test.state().account.whenCloudIdle();
    expect(other.test.state().account.scanSync.conflicts).toEqual({});
    expect(other.test.backend.calls.length).toBe(calls);
    expect(other.test.host.readScanHistory.mock.calls.length).toBe(reads);
  });

  it("keeps the choice waiting when the history here cannot be read to take the other's scan", async () => {
    const { test, mine } = await changedOnBoth();
    await fullSync(test);
    test.host.readScanHistory.mockRejectedValueOnce(new Error("disk gone"));
    await test.state().account.takeOtherScanVersion(localScan.id);
    expect(test.logged.at(-1)).toEqual(["Could not read the scan history:", new Error("disk gone")]);
    expect(test.state().account.scanSync.conflicts[localScan.id]).toMatchObject({ revision: 2 });
    expect(test.state().library.heldScans.find((entry) => entry.id === localScan.id)).toEqual(mine);
  });

  it("holds a scan whole while it waits for a choice, for the list of what differs", async () => {
    const { test } = await changedOnBoth();
    seed(test.store, { library: { activeScanId: olderLocalScan.id } });
    await fullSync(test);
    await test.state().library.holdNeededScans();
    const heldIds = () => test.state().library.heldScans.map((entry) => entry.id);
    expect(heldIds()).toContain(localScan.id);
    expect(test.state().library.heldScans.find((entry) => entry.id === localScan.id)).toEqual(
      storedScans(test.database).find((entry) => entry.id === localScan.id),
    );

    test.state().account.keepScanVersion(localScan.id);
    await test.state().account.whenCloudIdle();
    await test.state().library.holdNeededScans();
    expect(heldIds()).toEqual([olderLocalScan.id]);
  });

  it("removes the scan when the user takes the other computer's deletion", async () => {
    const test = signedInWindow();
    await fullSync(test);
    test.backend.scans = test.backend.scans.map((row) =>
      row.local_scan_id === localScan.id
        ? { ...row, deleted_at: "2025-03-05T15:10:00.000Z", revision: 2 }
        : row,
    );
    const renamed = <Scan extends { id: string; machineName: string }>(entry: Scan): Scan =>
      entry.id === localScan.id ? { ...entry, machineName: "Renamed here" } : entry;
    seed(test.store, {
      library: {
        history: test.state().library.history.map(renamed),
        heldScans: test.state().library.heldScans.map(renamed),
      },
    });
    await fullSync(test);
    expect(test.state().account.scanSync.conflicts[localScan.id]).toMatchObject({ scan: null });
    await test.state().account.takeOtherScanVersion(localScan.id);
    expect(test.state().library.history.map((entry) => entry.id)).toEqual([cloudScan.id, olderLocalScan.id]);
    expect(test.state().library.activeScanId).toBe(cloudScan.id);
  });

  it("writes a note an earlier version left in the clear sealed in its place, and takes it as it says", async () => {
    const test = signedInWindow();
    test.backend.notes = [];
    test.backend.writeNoteAsOther("user-1", "vendor:soundtoys", serializeNote(cloudNote));
    test.backend.writeNoteAsOther("user-1", "vendor:fabfilter", serializeNote(localNote));
    seed(test.store, { notes: { notes: { "vendor:fabfilter": localNote }, noteUpdatedAt: {} } });
    await fullSync(test);
    expect(test.state().notes.notes).toEqual({
      "vendor:fabfilter": localNote,
      "vendor:soundtoys": cloudNote,
    });
    expect(test.state().notes.sync.conflicts).toEqual({});
    expect(test.backend.notes.map((row) => [row.note_key, row.note])).toEqual([
      ["vendor:fabfilter", sealed("vendor:fabfilter", localNote)],
      ["vendor:soundtoys", sealed("vendor:soundtoys", cloudNote)],
    ]);
    expect(
      test.logged.filter(([label]) => label === "Starting Rackward cloud sync").map(([, detail]) => detail),
    ).toEqual([
      { source: "signin", userId: "user-1", localScanCount: 2, localNoteCount: 1 },
      { source: "sealing", userId: "user-1", localScanCount: 0, localNoteCount: 1 },
    ]);
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
  });

  it("leaves a note here as it is when the cloud's copy does not open on this computer", async () => {
    const test = signedInWindow();
    test.backend.notes = [];
    test.backend.writeNoteAsOther(
      "user-1",
      "vendor:fabfilter",
      sealedValue("key-9", "vendor:fabfilter", "x"),
    );
    seed(test.store, { notes: { notes: {}, noteUpdatedAt: {} } });
    await fullSync(test);
    expect(test.state().notes.notes).toEqual({});
    expect(test.logged).toContainEqual([
      "Cloud notes that do not open on this computer:",
      ["vendor:fabfilter"],
    ]);
  });

  it("starts afresh for another account: every note and scan here goes to it", async () => {
    const test = signedInWindow();
    await fullSync(test);
    const other = test.backend.addAccount("other@example.com", "x");
    test.backend.holdSession(other);
    test.keyring.keys.set(other.userId, "key-2");
    seed(test.store, { account: signedInAs(other) });
    await fullSync(test);
    const rowsOf = (rows: Array<{ user_id: string }>) => rows.filter((row) => row.user_id === other.userId);
    expect(rowsOf(test.backend.notes)).toHaveLength(2);
    expect(rowsOf(test.backend.scans)).toHaveLength(3);
    expect(test.state().notes.sync.userId).toBe(other.userId);
    expect(test.state().account.scanSync.userId).toBe(other.userId);
  });

  it("keeps a note too large for the cloud on this computer, and sends the others", async () => {
    const test = signedInWindow();
    const large = { ...emptyNote(), notes: "x".repeat(80_000) };
    seed(test.store, {
      notes: { notes: { "vendor:fabfilter": localNote, "vendor:large": large }, noteUpdatedAt: {} },
    });
    await fullSync(test);
    expect(test.backend.notes.map((row) => row.note_key).sort()).toEqual([
      "vendor:fabfilter",
      "vendor:soundtoys",
    ]);
    expect(test.state().account.syncStatus).toBe(
      `${syncedText(testTime)} A note can hold at most 64 KB in the cloud. 1 note stays on this computer only.`,
    );
    expect(test.state().notes.notes["vendor:large"]).toEqual(large);
    expect(await test.state().account.syncNote("vendor:large", "save")).toBe("local");
    expect(test.state().account.syncStatus).toBe(
      noteSyncFailedText("A note can hold at most 64 KB in the cloud."),
    );
  });
});

describe("a note written to the cloud", () => {
  const time = "2025-03-05T10:00:00.000Z";
  const noteLog = [
    ["Syncing note to Supabase:", "vendor:fabfilter"],
    ["Supabase note sync result:", { key: "vendor:fabfilter", outcome: "saved" }],
  ];
  const deletionLog = [
    ["Syncing note delete tombstone to Supabase:", "vendor:fabfilter"],
    ["Supabase note delete tombstone saved:", { key: "vendor:fabfilter", outcome: "saved" }],
  ];

  it.each([
    ["a saved note", "save", true, noteSyncedText(testTime, true), noteLog],
    ["a note saved empty", "save", false, noteSyncedText(testTime, false), deletionLog],
    ["a deleted note", "delete", false, deletedNoteSyncedText(testTime), deletionLog],
  ] as const)("reaches the cloud as %s and says so", async (_, kind, kept, status, log) => {
    const test = signedInWindow();
    if (!kept) seed(test.store, { notes: { notes: {}, noteUpdatedAt: { "vendor:fabfilter": time } } });
    expect(await test.state().account.syncNote("vendor:fabfilter", kind)).toBe("synced");
    const row = test.backend.notes.find((entry) => entry.note_key === "vendor:fabfilter");
    expect(row).toMatchObject({
      deleted_at: kept ? null : row?.updated_at,
      note: kept ? sealed("vendor:fabfilter", localNote) : "",
    });
    expect(test.state().notes.noteUpdatedAt["vendor:fabfilter"]).toBe(row?.updated_at);
    expect(test.state().notes.sync.records["vendor:fabfilter"]).toEqual({
      revision: 1,
      syncedAt: row?.updated_at,
    });
    expect(test.state().account.syncStatus).toBe(status);
    await test.state().account.whenCloudIdle();
    expect(test.database.contents().values["rackward-last-sync-at"]).toBe(testTime);
    expect(test.logged).toEqual(log);
  });

  it("is written for the user whom the backend holds at that moment", async () => {
    const test = signedInWindow();
    const other = test.backend.addAccount("other@example.com", "x");
    test.backend.holdSession(other);
    test.keyring.keys.set(other.userId, "key-2");
    expect(await test.state().account.syncNote("vendor:fabfilter", "save")).toBe("synced");
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.user_id).toBe(other.userId);
  });

  it("waits for the user's choice when another computer wrote the note first", async () => {
    const test = signedInWindow();
    const theirNote = { ...emptyNote(), notes: "Written on the other computer" };
    test.backend.writeNoteAsOther("user-1", "vendor:fabfilter", sealed("vendor:fabfilter", theirNote));
    expect(await test.state().account.syncNote("vendor:fabfilter", "save")).toBe("conflict");
    expect(test.state().account.syncStatus).toBe(
      "1 reinstall note was changed on another computer too. Choose which version to keep.",
    );
    expect(test.state().notes.notes["vendor:fabfilter"]).toEqual(localNote);
    expect(test.state().notes.sync.conflicts["vendor:fabfilter"]).toMatchObject({
      note: theirNote,
      revision: 1,
    });
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.note).toBe(
      sealed("vendor:fabfilter", theirNote),
    );
    expect(test.state().account.lastSyncAt).toBe("");
  });

  it("is not sent while it waits for the user's choice", async () => {
    const test = signedInWindow();
    const conflict = { note: cloudNote, deleted: false, unreadable: false, revision: 2, updatedAt: time };
    seed(test.store, {
      notes: { sync: { userId: "user-1", records: {}, conflicts: { "vendor:fabfilter": conflict } } },
    });
    expect(await test.state().account.syncNote("vendor:fabfilter", "save")).toBe("conflict");
    expect(test.backend.calls).toEqual([]);
    expect(test.state().account.syncStatus).toBe(
      "1 reinstall note was changed on another computer too. Choose which version to keep.",
    );
  });

  it.each([
    ["save", "while signed out", "window", syncStatusTexts.signInForNotes, []],
    ["delete", "while signed out", "window", syncStatusTexts.signInForDeletedNotes, []],
    ["save", "when the backend holds no session", "backend", syncStatusTexts.signInForNotes, []],
    ["delete", "when the backend holds no session", "backend", syncStatusTexts.signInForDeletedNotes, []],
    [
      "save",
      "when the backend fails",
      "offline",
      noteSyncFailedText("offline"),
      [
        ["Syncing note to Supabase:", "vendor:fabfilter"],
        ["Note sync failed:", "offline"],
      ],
    ],
    [
      "delete",
      "when the backend fails",
      "offline",
      noteDeleteFailedText("offline"),
      [
        ["Syncing note delete tombstone to Supabase:", "vendor:fabfilter"],
        ["Note delete sync failed:", "offline"],
      ],
    ],
    [
      "save",
      "when the backend cannot tell its session",
      "session",
      noteSyncFailedText("storage locked"),
      [["Note sync failed:", "storage locked"]],
    ],
  ] as const)("does not reach the cloud on a %s %s", async (kind, _, trouble, status, log) => {
    const test = signedInWindow();
    if (kind === "delete")
      seed(test.store, { notes: { notes: {}, noteUpdatedAt: { "vendor:fabfilter": time } } });
    if (trouble === "window") seed(test.store, { account: { session: null } });
    if (trouble === "backend") test.backend.holdSession(null);
    test.backend.beforeCall = (operation) => {
      if (trouble === "offline" && operation === "saveNotes") throw new Error("offline");
      if (trouble === "session" && operation === "currentSession") throw new Error("storage locked");
    };
    expect(await test.state().account.syncNote("vendor:fabfilter", kind)).toBe("local");
    expect(test.state().account.syncStatus).toBe(status);
    expect(test.backend.notes.some((row) => row.note_key === "vendor:fabfilter")).toBe(false);
    expect(test.state().account.lastSyncAt).toBe("");
    expect(test.state().notes.sync.records).toEqual({});
    expect(test.logged).toEqual(log);
  });

  it("is not written without a key, nor a scan deleted without an id", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: "Before" } });
    expect(await test.state().account.syncNote("", "save")).toBe("local");
    expect(await test.state().account.syncNote("", "delete")).toBe("local");
    test.state().account.deleteScanInCloud("");
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual([]);
    expect(test.state().account.syncStatus).toBe("Before");
    expect(test.database.contents().values["rackward-scan-sync"]).toBeUndefined();
  });
});

describe("the account's notes key", () => {
  const lockedText = `${syncedText(testTime)} ${noteKeyMissingSyncText}`;
  const sent = (test: ReturnType<typeof signedInWindow>) =>
    test.backend.notes.some((row) => row.note_key === "vendor:fabfilter");

  it.each([
    ["known here", "user-1", "ready", true, false, true, "ready", syncedText(testTime)],
    ["found in the keyring", "user-1", "unknown", true, true, true, "ready", syncedText(testTime)],
    ["missing from the keyring", "user-1", "unknown", false, true, false, "locked", lockedText],
    ["known only for another account", "user-2", "ready", false, true, false, "locked", lockedText],
    ["being unlocked", "user-1", "unlocking", true, false, false, "unlocking", syncedText(testTime)],
  ] as const)(
    "lets a full sync send the notes only when it is here: %s",
    async (_, keyUser, status, inKeyring, asked, notesSent, statusAfter, line) => {
      const keyring = memoryKeyring(inKeyring ? { "user-1": "key-1" } : {});
      const test = signedInWindow(signedInBackend(), undefined, undefined, keyring);
      const askedFor: string[] = [];
      const has = keyring.has.bind(keyring);
      keyring.has = async (userId) => {
        askedFor.push(userId);
        return has(userId);
      };
      seed(test.store, { account: { noteKey: { userId: keyUser, status } } });
      await fullSync(test);
      expect(askedFor).toEqual(asked ? ["user-1"] : []);
      expect(sent(test)).toBe(notesSent);
      expect(test.backend.scans.some((row) => row.local_scan_id === localScan.id)).toBe(true);
      expect(test.state().account.noteKey).toEqual({ userId: "user-1", status: statusAfter });
      expect(test.state().account.syncStatus).toBe(line);
    },
  );

  it("is taken as missing when the keyring cannot answer, or when an unlock starts while it is asked", async () => {
    const failing = signedInWindow();
    seed(failing.store, { account: { noteKey: { userId: "user-1", status: "unknown" } } });
    failing.keyring.has = async () => {
      throw new Error("keyring locked");
    };
    await fullSync(failing);
    expect(sent(failing)).toBe(false);
    expect(failing.state().account.noteKey.status).toBe("locked");

    const racing = signedInWindow();
    seed(racing.store, { account: { noteKey: { userId: "user-1", status: "unknown" } } });
    racing.keyring.has = async () => {
      seed(racing.store, { account: { noteKey: { userId: "user-1", status: "unlocking" } } });
      return true;
    };
    await fullSync(racing);
    expect(sent(racing)).toBe(false);
    expect(racing.state().account.noteKey.status).toBe("unlocking");
  });

  it.each([
    ["locked", "user-1", "locked"],
    ["being unlocked", "user-1", "unlocking"],
    ["known only for another account", "user-2", "ready"],
  ] as const)(
    "keeps a note written while the key is %s on this computer, and says why",
    async (_, userId, status) => {
      const test = signedInWindow();
      seed(test.store, { account: { noteKey: { userId, status } } });
      expect(await test.state().account.syncNote("vendor:fabfilter", "save")).toBe("local");
      expect(test.backend.calls).toEqual([]);
      expect(test.state().account.syncStatus).toBe(noteKeyMissingSyncText);
    },
  );
});

describe("a full sync that cannot read the history here", () => {
  it.each([
    ["before it sends anything", 1, []],
    [
      "when it lays the cloud's answers over it",
      2,
      ["saveScans", "saveNotes", "downloadScans", "downloadNotes"],
    ],
  ])("pauses %s, and leaves the last sync time alone", async (_, failingRead, calls) => {
    const test = signedInWindow();
    let reads = 0;
    test.host.readScanHistory.mockImplementation(async (...args) => {
      reads += 1;
      if (reads === failingRead) throw new Error("disk gone");
      return test.database.readScanHistory(...args);
    });
    await fullSync(test);
    expect(test.backend.calls.filter((call) => call !== "currentSession")).toEqual(calls);
    expect(test.state().account.syncStatus).toBe(syncStatusTexts.paused);
    expect(test.state().account.lastSyncAt).toBe("");
    expect(test.logged.at(-1)).toEqual(["Sync failed:", new Error("disk gone")]);
    expect(test.state().library.history.map((entry) => entry.id)).toEqual([localScan.id, olderLocalScan.id]);
  });
});

describe("a scan deleted in the cloud", () => {
  it("stays as a tombstone, marked at the server's time, and the sync status says Synced", async () => {
    const test = signedInWindow();
    await fullSync(test);
    seed(test.store, { account: { syncStatus: "Before" } });
    test.state().dialogs.requestScanDeletion();
    test.state().dialogs.confirmScanDeletion();
    await test.state().account.whenCloudIdle();
    const row = test.backend.scans.find((entry) => entry.local_scan_id === localScan.id);
    expect(row).toMatchObject({ revision: 2 });
    expect(row?.deleted_at).toBe(row?.updated_at);
    expect(row?.deleted_at).not.toBeNull();
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
    expect(test.state().account.scanSync.deletions).toEqual({});
    expect(test.state().account.scanSync.records[localScan.id]).toBeUndefined();
  });

  it("stands against a change another computer made to the scan meanwhile", async () => {
    const test = signedInWindow();
    await fullSync(test);
    test.backend.writeScanAsOther(
      scanRowOf({ ...localScan, machineName: "Changed there" }, "user-1", testTime),
    );
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)).toMatchObject({
      revision: 3,
    });
    expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)?.deleted_at).not.toBeNull();
  });

  it.each([
    [
      "fails",
      "upstream connect error",
      syncStatusTexts.scanDeleteFailed,
      ["Cloud scan delete failed:", "upstream connect error"],
    ],
    [
      "is refused as no longer signed in",
      "JWT expired",
      "",
      ["Cloud scan delete skipped because the user signed out.", localScan.id],
    ],
  ])(
    "leaves the local deletion when the cloud's %s, and sends it with the next sync",
    async (_, message, status, log) => {
      const test = signedInWindow();
      seed(test.store, { account: { syncStatus: "Before" } });
      test.backend.beforeCall = (operation) => {
        if (operation === "saveScans") throw new Error(message);
      };
      test.state().library.deleteScan(localScan.id);
      await test.state().account.whenCloudIdle();
      expect(test.state().library.history.map((entry) => entry.id)).toEqual([olderLocalScan.id]);
      expect(test.state().account.syncStatus).toBe(status);
      expect(test.logged).toEqual([log]);
      expect(test.state().account.scanSync.deletions).toEqual({ [localScan.id]: true });

      test.backend.beforeCall = () => undefined;
      test.backend.writeScanAsOther(scanRowOf(localScan, "user-1", testTime));
      await fullSync(test);
      expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)?.deleted_at).not.toBeNull();
      expect(test.state().library.history.map((entry) => entry.id)).toEqual([
        cloudScan.id,
        olderLocalScan.id,
      ]);
      expect(test.state().account.scanSync.deletions).toEqual({});
    },
  );

  it("is left alone, with the sync status emptied, when the backend holds another user", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: "Before" } });
    test.backend.holdSession(test.backend.addAccount("other@example.com", "x"));
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual(["currentSession"]);
    expect(test.state().account.syncStatus).toBe("");
  });

  it("is kept for the next sign-in while signed out", async () => {
    const test = signedInWindow();
    const session = test.state().account.session;
    seed(test.store, { account: { session: null } });
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual([]);
    expect(storedSync(test, "rackward-scan-sync").deletions).toEqual({
      [localScan.id]: true,
    });
    seed(test.store, { account: signedInAs(session ?? null) });
    await fullSync(test);
    expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)?.deleted_at).not.toBeNull();
  });
});

/** How each cloud operation that checks its user between steps is started. */
const operations = {
  "full sync": (test: TestStore) => test.state().account.requestFullSync("signin"),
  "scan deletion": (test: TestStore) => test.state().library.deleteScan(olderLocalScan.id),
};

describe("the user signs out after step N", () => {
  it.each([
    ["full sync", 1, "the check before Syncing...", "answers"],
    ["full sync", 2, "the check before the scan upload", "answers"],
    ["full sync", 3, "the scan upload", "answers"],
    ["full sync", 3, "the scan upload", "fails"],
    ["full sync", 4, "the check after the scan upload", "answers"],
    ["full sync", 5, "the notes upload", "answers"],
    ["full sync", 5, "the notes upload", "fails"],
    ["full sync", 6, "the check after the notes upload", "answers"],
    ["full sync", 7, "the scans download (the notes download starts with it)", "answers"],
    ["full sync", 7, "the scans download (the notes download starts with it)", "fails"],
    ["full sync", 8, "the notes download", "answers"],
    ["full sync", 9, "the check after the download", "answers"],
    ["scan deletion", 1, "the check before the tombstone", "answers"],
    ["scan deletion", 2, "the tombstone", "fails"],
  ] as const)(
    "a %s stops at step %i, %s, which %s, and leaves no trace",
    async (operation, step, _, outcome) => {
      const test = signedInWindow();
      const before = test.state();
      const statuses = syncStatusesOf(test);
      let calls = 0;
      let signedOutAt = -1;
      test.backend.beforeCall = () => {
        calls += 1;
        if (calls !== step) return;
        signedOutAt = test.backend.calls.length;
        void test.state().account.signOut();
        if (outcome === "fails") throw new Error("network down");
      };
      operations[operation](test);
      await test.state().account.whenCloudIdle();
      const state = test.state();
      expect(signedOutAt).toBe(step);
      // The two downloads start together: the one beside the step is under way as well.
      const underWay = test.backend.calls[signedOutAt] === "downloadNotes" ? 1 : 0;
      const afterwards = test.backend.calls.slice(signedOutAt + underWay);
      expect(afterwards.filter((call) => call !== "signOut")).toEqual([]);
      expect(state.account.syncStatus).toBe("");
      expect(statuses).not.toContain(syncedText(testTime));
      if (step === 1) expect(statuses).not.toContain(syncStatusTexts.syncing);
      expect(state.account.lastSyncAt).toBe("");
      expect(state.notes.notes).toBe(before.notes.notes);
      if (operation === "full sync") expect(state.library.history).toBe(before.library.history);
      expect(test.logged.map(([label]) => label)).not.toContain("Sync failed:");
    },
  );
});
