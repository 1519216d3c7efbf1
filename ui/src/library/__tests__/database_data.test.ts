import { describe, expect, it } from "vitest";
import { databaseData } from "../database_data";
import { memoryLocalDatabase } from "../memory_local_database";
import type { NoteSealer } from "../note_protection";
import { createNoteProtection, NoteSealingError } from "../note_protection";
import type { NoteSyncState } from "../note_sync_state";
import type { ScanSyncState } from "../scan_sync_state";
import { emptyScanSyncState } from "../scan_sync_state";

function dataOver(values: Record<string, string> = {}) {
  const database = memoryLocalDatabase({ values, importedAt: "2025-01-01T00:00:00.000Z" });
  return { database, data: databaseData(database, createNoteProtection(null), null) };
}

describe("the rebuild plan cache in the local data", () => {
  it.each([
    ["an object", { steps: ["Download."] }, true],
    ["a list, which is an object", [], true],
    ["a text", "plan", false],
    ["a number", 7, false],
    ["null", null, false],
  ])("keeps %s: %s", async (_, plan, kept) => {
    const { database, data } = dataOver();
    expect(await data.saveCachedPlan("proq3::fabfilter::linux", plan, "t")).toEqual({ ok: true });
    expect(Object.keys(database.contents().plans)).toEqual(kept ? ["proq3::fabfilter::linux"] : []);
    expect(await data.cachedPlan("proq3::fabfilter::linux")).toEqual(kept ? plan : undefined);
  });

  it("has nothing under an empty key", async () => {
    const { database, data } = dataOver();
    await data.saveCachedPlan("", { steps: [] }, "t");
    expect(database.contents().plans).toEqual({});
    expect(await data.cachedPlan("")).toBeUndefined();
  });
});

describe("the small values read at start", () => {
  it.each([
    [{}, { mode: "default", includeFoldersText: "", excludeFoldersText: "" }, false, ""],
    [
      {
        "rackward-scan-options": '{"mode":"custom","includeFoldersText":"/a"}',
        "rackward-backup-prompt-dismissed": "true",
        "rackward-last-sync-at": "2025-03-05T14:07:09.123Z",
      },
      { mode: "custom", includeFoldersText: "/a", excludeFoldersText: "" },
      true,
      "2025-03-05T14:07:09.123Z",
    ],
    [
      { "rackward-scan-options": "custom", "rackward-backup-prompt-dismissed": "TRUE" },
      { mode: "default", includeFoldersText: "", excludeFoldersText: "" },
      false,
      "",
    ],
  ])(
    "%j give the settings, the prompt flag and the sync time",
    async (values, scanSettings, dismissed, lastSyncAt) => {
      expect(await dataOver(values).data.readStartValues()).toEqual({
        scanSettings,
        backupPromptDismissed: dismissed,
        lastSyncAt,
      });
    },
  );
});

/** Seals by hiding the text behind its key in base64; a text moved to another key does not open. */
const boundSealer: NoteSealer = {
  seal: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, text]) => [
        key,
        `rk2:${btoa(`${key}\n${encodeURIComponent(text)}`)}`,
      ]),
    ),
  open: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, sealed]) => {
        const [boundKey, text] = atob(sealed.slice(4)).split("\n");
        return [key, boundKey === key && text !== undefined ? decodeURIComponent(text) : null];
      }),
    ),
};

describe("the cloud sync states in the local data", () => {
  const theirs = { licenseKey: "THEIRS-2", notes: "" };
  const noteSync: NoteSyncState = {
    userId: "user-1",
    records: { "vendor:acme": { revision: 2, syncedAt: "2025-03-05T14:07:09.123Z" } },
    conflicts: {
      "vendor:acme": { note: theirs, deleted: false, unreadable: false, revision: 3, updatedAt: "t" },
      "vendor:gone": { note: null, deleted: true, unreadable: false, revision: 4, updatedAt: "t" },
    },
  };

  it("keeps the other computer's notes sealed, and opens them again", async () => {
    const database = memoryLocalDatabase({ importedAt: "2025-01-01T00:00:00.000Z" });
    const data = databaseData(database, createNoteProtection(boundSealer), null);
    expect(await data.saveNoteSyncState(noteSync)).toEqual({ ok: true });
    const stored = database.contents().values["rackward-note-sync"] ?? "";
    expect(stored).not.toContain("THEIRS-2");
    expect(JSON.parse(stored).conflicts["vendor:acme"].note).toMatch(/^rk2:/);
    expect(await data.readNoteSyncState()).toEqual(noteSync);
  });

  it("leaves out a conflict whose note no longer opens, so the cloud's copy is met again", async () => {
    const database = memoryLocalDatabase({ importedAt: "2025-01-01T00:00:00.000Z" });
    await databaseData(database, createNoteProtection(boundSealer), null).saveNoteSyncState(noteSync);
    const stored = JSON.parse(database.contents().values["rackward-note-sync"] ?? "");
    stored.conflicts["vendor:acme"].note = "rk2:AAAA";
    await database.writeStoredValue("rackward-note-sync", JSON.stringify(stored));
    const read = await databaseData(database, createNoteProtection(boundSealer), null).readNoteSyncState();
    expect(Object.keys(read.conflicts)).toEqual(["vendor:gone"]);
    expect(read.records).toEqual(noteSync.records);
  });

  it("stores nothing when the notes cannot be sealed", async () => {
    const database = memoryLocalDatabase({ importedAt: "2025-01-01T00:00:00.000Z" });
    const failing: NoteSealer = {
      ...boundSealer,
      seal: async () => Promise.reject("The keyring is locked."),
    };
    const write = await databaseData(database, createNoteProtection(failing), null).saveNoteSyncState(
      noteSync,
    );
    expect(write).toMatchObject({ ok: false, key: "rackward-note-sync" });
    expect(!write.ok && write.error).toBeInstanceOf(NoteSealingError);
    expect(database.contents().values).toEqual({});
  });

  it.each([
    ["nothing stored", undefined, emptyScanSyncState],
    ["a damaged text", "{not json", emptyScanSyncState],
    [
      "a stored state",
      JSON.stringify({
        userId: "user-1",
        records: { a: { revision: 2, fingerprint: "f" } },
        deletions: { b: true },
      }),
      {
        userId: "user-1",
        records: { a: { revision: 2, fingerprint: "f" } },
        conflicts: {},
        deletions: { b: true },
      },
    ],
  ])("reads the scans' state from %s", async (_, text, expected) => {
    const { data } = dataOver(text === undefined ? {} : { "rackward-scan-sync": text });
    expect(await data.readScanSyncState()).toEqual(expected);
  });

  it("writes the scans' state as one value, read back as it was", async () => {
    const { database, data } = dataOver();
    const state: ScanSyncState = { ...emptyScanSyncState, userId: "user-1", deletions: { a: true } };
    expect(await data.saveScanSyncState(state)).toEqual({ ok: true });
    expect(Object.keys(database.contents().values)).toEqual(["rackward-scan-sync"]);
    expect(await data.readScanSyncState()).toEqual(state);
  });
});
