// The cloud sync of one window against a backend in memory: what reaches the cloud, what comes back,
// the sync status line, and a sign-out at every step stopping the sync without a trace.
import { describe, expect, it } from "vitest";
import type { MemoryBackend } from "../../cloud/memory_backend_for_tests";
import { plugin, scan } from "../../library/__tests__/fixtures";
import { noteRowsOf, scanRowOf } from "../../library/cloud_rows";
import type { NoteSealer } from "../../library/note_protection";
import { emptyNote, serializeNote } from "../../library/notes";
import { summaryOf } from "../../library/records";
import {
  deletedNoteSyncedText,
  noteDeleteFailedText,
  noteSyncedText,
  noteSyncFailedText,
  syncedText,
  syncStatusTexts,
} from "../../library/sync_status";
import {
  cloudOver,
  loadedHistory,
  makeTestStore,
  seed,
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

/** A window signed in to a backend that holds another computer's scan and note. */
function signedInWindow(
  backend: MemoryBackend = signedInBackend(),
  now?: () => Date,
  noteSealer?: NoteSealer,
) {
  const localNotes = {
    notes: { "vendor:fabfilter": localNote },
    noteUpdatedAt: { "vendor:fabfilter": testTime },
  };
  const test = makeTestStore({
    cloud: cloudOver(backend),
    now,
    noteSealer,
    stored: { history: [localScan, olderLocalScan], ...(noteSealer ? {} : localNotes) },
  });
  const session = backend.heldSession();
  if (!session) throw new Error("the backend holds no session");
  backend.scans = [scanRowOf(cloudScan, session.userId, testTime)];
  backend.notes = noteRowsOf(
    { "vendor:soundtoys": cloudNote },
    { "vendor:soundtoys": testTime },
    session.userId,
    testTime,
  );
  seed(test.store, {
    library: loadedHistory([localScan, olderLocalScan]),
    notes: localNotes,
    account: { session },
  });
  return { ...test, backend };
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
  scans: ["Uploading scans to Supabase:", { count: 2, ids: [localScan.id, olderLocalScan.id] }],
  scansWritten: ["Supabase scan upload result:", { count: 2 }],
  notes: ["Uploading notes to Supabase:", { count: 1, keys: ["vendor:fabfilter"] }],
  notesWritten: ["Supabase notes upload result:", { count: 1 }],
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
      serializeNote(localNote),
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
      "upsertScans",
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
      "upsertNotes",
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
      "upsertScans",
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
      if (operation !== "upsertScans" || held) return;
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
      if (operation === "upsertScans") test.state().account.requestFullSync("vendor-edit");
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

  it("is waited for until the backend answers, however long it takes", async () => {
    const test = signedInWindow();
    test.backend.beforeCall = () => new Promise((resolve) => setTimeout(resolve, 5));
    await fullSync(test);
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
    void test.state().account.syncNote("vendor:fabfilter", localNote, "2025-03-06T00:00:00.000Z");
    await test.state().account.whenCloudIdle();
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")?.updated_at).toBe(
      "2025-03-06T00:00:00.000Z",
    );
  });
});

describe("a note written to the cloud", () => {
  const time = "2025-03-05T10:00:00.000Z";
  const noteLog = [
    ["Syncing note to Supabase:", "vendor:fabfilter"],
    ["Supabase note sync result:", { count: 1 }],
  ];
  const deletionLog = [
    ["Syncing note delete tombstone to Supabase:", "vendor:fabfilter"],
    ["Supabase note delete tombstone saved:", "vendor:fabfilter"],
  ];

  it.each([
    ["a saved note", "save", localNote, null, noteSyncedText(testTime, true), noteLog],
    ["a note saved empty", "save", emptyNote(), time, noteSyncedText(testTime, false), noteLog],
    ["a deleted note", "delete", null, time, deletedNoteSyncedText(testTime), deletionLog],
  ] as const)("reaches the cloud as %s and says so", async (_, kind, note, deletedAt, status, log) => {
    const test = signedInWindow();
    const account = test.state().account;
    const reached =
      kind === "save"
        ? await account.syncNote("vendor:fabfilter", note ?? emptyNote(), time)
        : await account.syncNoteDeletion("vendor:fabfilter", time);
    expect(reached).toBe(true);
    expect(test.backend.notes.find((row) => row.note_key === "vendor:fabfilter")).toMatchObject({
      updated_at: time,
      deleted_at: deletedAt,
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
    expect(await test.state().account.syncNote("vendor:fabfilter", localNote, time)).toBe(true);
    expect(test.backend.notes.find((row) => row.updated_at === time)?.user_id).toBe(other.userId);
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
    if (trouble === "window") seed(test.store, { account: { session: null } });
    if (trouble === "backend") test.backend.holdSession(null);
    test.backend.beforeCall = (operation) => {
      if (trouble === "offline" && operation === "upsertNotes") throw new Error("offline");
      if (trouble === "session" && operation === "currentSession") throw new Error("storage locked");
    };
    const account = test.state().account;
    const reached =
      kind === "save"
        ? await account.syncNote("vendor:fabfilter", localNote, time)
        : await account.syncNoteDeletion("vendor:fabfilter", time);
    expect(reached).toBe(false);
    expect(test.state().account.syncStatus).toBe(status);
    expect(test.backend.notes.some((row) => row.updated_at === time)).toBe(false);
    expect(test.state().account.lastSyncAt).toBe("");
    expect(test.logged).toEqual(log);
  });

  it("is not written without a key, nor a scan deleted without an id", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: "Before" } });
    expect(await test.state().account.syncNote("", localNote, time)).toBe(false);
    expect(await test.state().account.syncNoteDeletion("", time)).toBe(false);
    test.state().account.deleteScanInCloud("");
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual([]);
    expect(test.state().account.syncStatus).toBe("Before");
  });
});

describe("a scan deleted in the cloud", () => {
  it("stays as a tombstone and the sync status says Synced", async () => {
    const test = signedInWindow();
    await fullSync(test);
    seed(test.store, { account: { syncStatus: "Before" } });
    test.state().dialogs.requestScanDeletion();
    test.state().dialogs.confirmScanDeletion();
    await test.state().account.whenCloudIdle();
    expect(test.backend.scans.find((row) => row.local_scan_id === localScan.id)).toMatchObject({
      deleted_at: testTime,
      updated_at: testTime,
    });
    expect(test.state().account.syncStatus).toBe(syncedText(testTime));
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
  ])("leaves the local deletion when the cloud's %s", async (_, message, status, log) => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: "Before" } });
    test.backend.beforeCall = (operation) => {
      if (operation === "markScanDeleted") throw new Error(message);
    };
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.state().library.history.map((entry) => entry.id)).toEqual([olderLocalScan.id]);
    expect(test.state().account.syncStatus).toBe(status);
    expect(test.logged).toEqual([log]);
  });

  it("is left alone, with the sync status emptied, when the backend holds another user", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { syncStatus: "Before" } });
    test.backend.holdSession(test.backend.addAccount("other@example.com", "x"));
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual(["currentSession"]);
    expect(test.state().account.syncStatus).toBe("");
  });

  it("is left alone while signed out", async () => {
    const test = signedInWindow();
    seed(test.store, { account: { session: null } });
    test.state().library.deleteScan(localScan.id);
    await test.state().account.whenCloudIdle();
    expect(test.backend.calls).toEqual([]);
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
