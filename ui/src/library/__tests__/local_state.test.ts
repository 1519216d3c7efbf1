import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  activeIdAfterMerge,
  loadLocalState,
  storeHistory,
  storeNotes,
  withScanAdded,
  withScanRemoved,
} from "../local_state";
import { createNoteProtection } from "../note_protection";
import type { ScanRecord } from "../records";
import { normalizeScan } from "../records";
import type { KeyValueStorage } from "../storage";
import { storageKeys } from "../storage";
import { memoryStorage } from "./memory_storage";

/** The protection of a page outside the window: notes are stored as they stand. */
const plain = () => createNoteProtection(null);

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const now = "2025-03-05T14:07:09.123Z";

function scans(count: number): ScanRecord[] {
  return Array.from({ length: count }, (_, index) => normalizeScan({ id: `scan-${index}`, scannedAt: now }));
}

/** A storage that refuses to store values longer than `limit` characters, as a full storage does. */
function smallStorage(limit: number, initial: Record<string, string> = {}) {
  const inner = memoryStorage(initial);
  const storage: KeyValueStorage = {
    getItem: (key) => inner.getItem(key),
    setItem: (key, value) => {
      if (value.length > limit) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      inner.setItem(key, value);
    },
    removeItem: (key) => inner.removeItem(key),
  };
  return { storage, snapshot: inner.snapshot };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(now));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("loadLocalState", () => {
  it("starts from the defaults when nothing is stored", async () => {
    const { state, write } = await loadLocalState(memoryStorage(), plain());
    expect(write.ok).toBe(true);
    expect(state).toEqual({
      history: [],
      activeScanId: "",
      notes: {},
      noteUpdatedAt: {},
      lastSyncAt: "",
      scanSettings: { mode: "default", includeFoldersText: "", excludeFoldersText: "" },
      backupPromptDismissed: false,
    });
  });

  it("reads every key that holds a good value", async () => {
    const history = scans(2);
    const storage = memoryStorage({
      [storageKeys.notes]: JSON.stringify({ "vendor:u-he": "Serial in the e-mail" }),
      [storageKeys.noteUpdatedAt]: JSON.stringify({ "vendor:u-he": now }),
      [storageKeys.lastSyncAt]: "2025-01-01T00:00:00Z",
      [storageKeys.scanOptions]: JSON.stringify({ mode: "custom", includeFoldersText: "/a" }),
      [storageKeys.backupPromptDismissed]: "true",
      [storageKeys.scanHistory]: JSON.stringify(history),
      [storageKeys.activeScanId]: "scan-1",
    });
    const { state } = await loadLocalState(storage, plain());
    expect(state).toEqual({
      history,
      activeScanId: "scan-1",
      notes: { "vendor:u-he": "Serial in the e-mail" },
      noteUpdatedAt: { "vendor:u-he": now },
      lastSyncAt: "2025-01-01T00:00:00Z",
      scanSettings: { mode: "custom", includeFoldersText: "/a", excludeFoldersText: "" },
      backupPromptDismissed: true,
    });
  });

  it("removes each key that is no JSON and goes on with the next step", async () => {
    const history = scans(1);
    const storage = memoryStorage({
      [storageKeys.notes]: "{not json",
      [storageKeys.noteUpdatedAt]: "",
      [storageKeys.scanOptions]: "custom",
      [storageKeys.backupPromptDismissed]: "TRUE",
      [storageKeys.scanHistory]: JSON.stringify(history),
    });
    const { state } = await loadLocalState(storage, plain());
    expect(state.notes).toEqual({});
    expect(state.noteUpdatedAt).toEqual({});
    expect(state.scanSettings.mode).toBe("default");
    expect(state.backupPromptDismissed).toBe(false);
    expect(state.history).toEqual(history);
    expect(Object.keys(storage.snapshot()).sort()).toEqual([
      storageKeys.backupPromptDismissed,
      storageKeys.scanHistory,
    ]);
  });

  it("reads JSON of the wrong shape as empty and keeps it, and then migrates no legacy inventory", async () => {
    const stored = {
      [storageKeys.notes]: "[1,2]",
      [storageKeys.noteUpdatedAt]: "null",
      [storageKeys.scanHistory]: '{"id":"x"}',
      [storageKeys.activeScanId]: "x",
      [storageKeys.pluginInventory]: JSON.stringify([{ name: "Diva" }]),
    };
    const storage = memoryStorage(stored);
    const { state } = await loadLocalState(storage, plain());
    expect(state.notes).toEqual({});
    expect(state.noteUpdatedAt).toEqual({});
    expect(state.history).toEqual([]);
    expect(state.activeScanId).toBe("");
    expect(storage.snapshot()).toEqual(stored);
  });

  it("a stored active id that names no scan makes the first scan active and stays stored", async () => {
    const storage = memoryStorage({
      [storageKeys.scanHistory]: JSON.stringify(scans(3)),
      [storageKeys.activeScanId]: "gone",
    });
    expect((await loadLocalState(storage, plain())).state.activeScanId).toBe("scan-0");
    expect(storage.getItem(storageKeys.activeScanId)).toBe("gone");
  });

  it("leaves out history entries that are no records", async () => {
    const storage = memoryStorage({ [storageKeys.scanHistory]: JSON.stringify([null, { id: "a" }, "b"]) });
    expect((await loadLocalState(storage, plain())).state.history.map((scan) => scan.id)).toEqual(["a"]);
  });

  it("a storage that cannot be read at all loads the defaults", async () => {
    const broken: KeyValueStorage = {
      getItem: () => {
        throw new Error("access denied");
      },
      setItem: () => {
        throw new Error("access denied");
      },
      removeItem: () => {
        throw new Error("access denied");
      },
    };
    expect((await loadLocalState(broken, plain())).state.history).toEqual([]);
  });
});

describe("the legacy inventory migration", () => {
  it("a damaged history is removed with the active id, and the legacy inventory becomes the one active scan", async () => {
    const legacy = JSON.stringify([
      {
        name: "Diva",
        vendor: "u-he",
        machineName: "Old Mac",
        platform: "macos",
        lastScannedAt: "2024-01-01T00:00:00.000Z",
      },
      { name: "Serum", vendor: "Xfer Records", machineName: "Other" },
    ]);
    const storage = memoryStorage({
      [storageKeys.scanHistory]: "[{broken",
      [storageKeys.activeScanId]: "old",
      [storageKeys.pluginInventory]: legacy,
    });
    const { state, write } = await loadLocalState(storage, plain());
    expect(write.ok).toBe(true);
    expect(state.history).toHaveLength(1);
    const [scan] = state.history;
    expect(scan?.id).toMatch(uuidV4);
    expect(scan).toMatchObject({
      machineName: "Old Mac",
      platform: "macOS",
      scannedAt: "2024-01-01T00:00:00.000Z",
      updatedAt: "2024-01-01T00:00:00.000Z",
      deletedAt: null,
    });
    expect(scan?.plugins.map((plugin) => [plugin.name, plugin.vendor])).toEqual([
      ["Diva", "u-he"],
      ["Serum", "Xfer Records"],
    ]);
    expect(state.activeScanId).toBe(scan?.id);
    expect(JSON.parse(storage.getItem(storageKeys.scanHistory) ?? "")).toEqual(state.history);
    expect(storage.getItem(storageKeys.activeScanId)).toBe(scan?.id);
    expect(storage.getItem(storageKeys.pluginInventory)).toBe(legacy);
  });

  it("a first record without machine name and platform migrates into a scan of This Computer on Unknown, now", async () => {
    const storage = memoryStorage({ [storageKeys.pluginInventory]: JSON.stringify([{ name: "Diva" }]) });
    expect((await loadLocalState(storage, plain())).state.history[0]).toMatchObject({
      machineName: "This Computer",
      platform: "Unknown",
      scannedAt: now,
    });
  });

  it("an empty legacy list migrates nothing and stays; a damaged one is removed", async () => {
    const empty = memoryStorage({ [storageKeys.pluginInventory]: "[]" });
    expect((await loadLocalState(empty, plain())).state.history).toEqual([]);
    expect(empty.snapshot()).toEqual({ [storageKeys.pluginInventory]: "[]" });

    const damaged = memoryStorage({ [storageKeys.pluginInventory]: "[{" });
    expect((await loadLocalState(damaged, plain())).state.history).toEqual([]);
    expect(damaged.snapshot()).toEqual({});
  });

  it("is not looked at while a readable history exists, even an empty one", async () => {
    const storage = memoryStorage({
      [storageKeys.scanHistory]: "[]",
      [storageKeys.pluginInventory]: JSON.stringify([{ name: "Diva" }]),
    });
    expect((await loadLocalState(storage, plain())).state.history).toEqual([]);
  });

  it("a migration that the storage refuses keeps the scan in memory and reports the refusal", async () => {
    const { storage } = smallStorage(100, {
      [storageKeys.pluginInventory]: JSON.stringify([{ name: "Diva" }]),
    });
    const { state, write } = await loadLocalState(storage, plain());
    expect(state.history).toHaveLength(1);
    expect(write).toMatchObject({ ok: false, key: storageKeys.scanHistory });
  });
});

describe("changes of the history", () => {
  it("adding a scan to a history of 50 drops the oldest and makes the new one active", () => {
    const change = withScanAdded(scans(50), normalizeScan({ id: "new", scannedAt: now }));
    expect(change.history).toHaveLength(50);
    expect(change.history[0]?.id).toBe("new");
    expect(change.history[49]?.id).toBe("scan-48");
    expect(change.activeScanId).toBe("new");
  });

  it.each([
    ["the first of three", 3, "scan-0", ["scan-1", "scan-2"], "scan-1"],
    ["a later one", 3, "scan-1", ["scan-0", "scan-2"], "scan-0"],
    ["the last one left", 1, "scan-0", [], ""],
  ])("deleting %s makes the first remaining scan active, or none", (_, count, removed, ids, active) => {
    const change = withScanRemoved(scans(count), removed);
    expect(change.history.map((scan) => scan.id)).toEqual(ids);
    expect(change.activeScanId).toBe(active);
  });

  it("writing a history without an active scan removes the active id's key", () => {
    const storage = memoryStorage({ [storageKeys.activeScanId]: "scan-0" });
    expect(storeHistory(storage, [], "").ok).toBe(true);
    expect(storage.getItem(storageKeys.activeScanId)).toBeNull();
    expect(storage.getItem(storageKeys.scanHistory)).toBe("[]");
  });

  it("after a cloud merge the first named id stays active when the merged history holds it", () => {
    const merged = scans(3);
    expect(activeIdAfterMerge(merged, ["", "scan-2", "scan-1"])).toBe("scan-2");
    expect(activeIdAfterMerge(merged, ["gone", "scan-2"])).toBe("scan-0");
    expect(activeIdAfterMerge([], ["scan-1"])).toBe("");
  });

  it("a history write that the storage refuses leaves both keys as they were", () => {
    const { storage, snapshot } = smallStorage(400, {
      [storageKeys.scanHistory]: "[]",
      [storageKeys.activeScanId]: "kept",
    });
    const write = storeHistory(storage, withScanAdded(scans(5), normalizeScan({ id: "new" })).history, "new");
    expect(write).toMatchObject({ ok: false, key: storageKeys.scanHistory });
    expect(snapshot()).toEqual({ [storageKeys.scanHistory]: "[]", [storageKeys.activeScanId]: "kept" });
  });
});

describe("storing notes", () => {
  it("writes the notes and their times together", async () => {
    const storage = memoryStorage();
    expect((await storeNotes(storage, plain(), { "vendor:a": "text" }, { "vendor:a": now })).ok).toBe(true);
    const loaded = await loadLocalState(storage, plain());
    expect(loaded.state.notes).toEqual({ "vendor:a": "text" });
    expect(loaded.state.noteUpdatedAt).toEqual({ "vendor:a": now });
  });

  it("when the note times are refused, the notes written just before get their earlier value back", async () => {
    const earlierNotes = JSON.stringify({ "vendor:a": "x" });
    const { storage, snapshot } = smallStorage(60, { [storageKeys.notes]: earlierNotes });
    const longTimes = { "vendor:a": now, "vendor:b": now, "vendor:c": now };
    const write = await storeNotes(storage, plain(), { "vendor:a": "y" }, longTimes);
    expect(write).toMatchObject({ ok: false, key: storageKeys.noteUpdatedAt });
    expect(snapshot()).toEqual({ [storageKeys.notes]: earlierNotes });
  });
});
