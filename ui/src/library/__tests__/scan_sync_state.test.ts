import { describe, expect, it } from "vitest";
import { scanRowOf } from "../cloud_rows";
import { fingerprintOf } from "../fingerprint";
import type { ScanRecord } from "../records";
import type { HistoryWithSync, ScanSyncState } from "../scan_sync_state";
import {
  afterScanDeletion,
  afterScanOutcomes,
  keepLocalScan,
  mergeScanDownload,
  scanDeletionsToUpload,
  scanDifferences,
  scanFingerprint,
  scanSyncStateFor,
  scanSyncStateFrom,
  scansToUpload,
  takeCloudScan,
  withScanDeleted,
} from "../scan_sync_state";
import { plugin, scan } from "./fixtures";

const uploadTime = "2025-06-01T08:00:00.000Z";
const older = scan("2025-05-01T10:00:00.000Z", [plugin({ name: "Pro-Q 3", vendor: "FabFilter" })]);
const newer = scan("2025-05-02T10:00:00.000Z", [plugin({ name: "Decapitator", vendor: "Soundtoys" })]);

function edited(record: ScanRecord, vendor: string): ScanRecord {
  return { ...record, plugins: record.plugins.map((entry) => ({ ...entry, vendor, manualVendor: vendor })) };
}

function sync(fields: Partial<ScanSyncState> = {}): ScanSyncState {
  return { userId: "user-1", records: {}, conflicts: {}, deletions: {}, ...fields };
}

/** The history with both scans, each agreed with the cloud at revision 2. */
function agreed(history = [newer, older]): HistoryWithSync {
  const records = Object.fromEntries(
    [newer, older].map((entry) => [entry.id, { revision: 2, fingerprint: scanFingerprint(entry) }]),
  );
  return { history, sync: sync({ records }) };
}

function rowOf(record: ScanRecord, revision: number, fields: Record<string, unknown> = {}) {
  return { ...scanRowOf(record, "user-1", uploadTime), revision, ...fields };
}

const ids = (history: readonly ScanRecord[]) => history.map((entry) => entry.id);

describe("the scans to upload", () => {
  it("sends a scan never sent and one changed since, each from the revision known, and no other", () => {
    const vendorEdited = edited(older, "Fab Filter");
    const { sync: state } = agreed();
    const uploads = scansToUpload(
      [scan("2025-05-03T10:00:00.000Z", []), newer, vendorEdited],
      state,
      "user-1",
      uploadTime,
    );
    expect(uploads.map((upload) => [upload.row.local_scan_id, upload.baseRevision])).toEqual([
      ["2025-05-03T10:00:00.000Z", null],
      [older.id, 2],
    ]);
    expect(uploads[1]?.row).toEqual(scanRowOf(vendorEdited, "user-1", uploadTime));
  });

  it("leaves out scans waiting for a choice or deleted here, and sends the deletions", () => {
    const state = withScanDeleted(
      sync({
        records: { [older.id]: { revision: 2, fingerprint: "" } },
        conflicts: { [newer.id]: { scan: newer, revision: 3, updatedAt: uploadTime } },
      }),
      older.id,
    );
    expect(scansToUpload([newer, older], state, "user-1", uploadTime)).toEqual([]);
    expect(scanDeletionsToUpload(withScanDeleted(state, "never-sent"))).toEqual([
      { id: older.id, baseRevision: 2 },
      { id: "never-sent", baseRevision: null },
    ]);
  });

  it("tells a change of any sent column, and starts afresh for another account", () => {
    expect(scanFingerprint(older)).toBe(scanFingerprint({ ...older, updatedAt: uploadTime }));
    expect(scanFingerprint(older)).not.toBe(scanFingerprint({ ...older, machineName: "Other" }));
    expect(fingerprintOf("a")).toMatch(/^[0-9a-f]{14}$/);
    expect(fingerprintOf("a")).not.toBe(fingerprintOf("b"));
    const state = agreed().sync;
    expect(scanSyncStateFor(state, "user-1")).toBe(state);
    expect(scanSyncStateFor(state, "user-2")).toEqual({ ...sync(), userId: "user-2" });
  });
});

describe("the cloud's answers", () => {
  it("makes a saved scan the base of the next change, and keeps a conflict's copy beside the scan", () => {
    const vendorEdited = edited(older, "Fab Filter");
    const uploads = scansToUpload([newer, vendorEdited], sync(), "user-1", uploadTime);
    const theirs = edited(older, "FabFilter Audio");
    const after = afterScanOutcomes(sync(), uploads, [
      { id: newer.id, outcome: "saved", revision: 1 },
      { id: older.id, outcome: "conflict", row: rowOf(theirs, 5), revision: 5 },
    ]);
    expect(after.records).toEqual({ [newer.id]: { revision: 1, fingerprint: scanFingerprint(newer) } });
    expect(after.conflicts[older.id]).toEqual({ scan: theirs, revision: 5, updatedAt: older.updatedAt });
    expect(scansToUpload([newer, vendorEdited], after, "user-1", uploadTime)).toEqual([]);
  });

  it("forgets a scan once the cloud took its deletion", () => {
    const state = withScanDeleted(agreed().sync, older.id);
    expect(afterScanDeletion(state, older.id)).toEqual({
      ...state,
      records: { [newer.id]: state.records[newer.id] },
      deletions: {},
    });
  });
});

describe("a download laid over the history", () => {
  const theirs = edited(older, "FabFilter Audio");

  it.each([
    ["takes a scan this computer never had", agreed([newer]), rowOf(older, 1), [newer.id, older.id], older],
    ["takes a newer copy of a scan unchanged here", agreed(), rowOf(theirs, 3), [newer.id, older.id], theirs],
    ["keeps a scan of the revision known here", agreed(), rowOf(theirs, 2), [newer.id, older.id], older],
    [
      "removes a scan deleted on another computer",
      agreed(),
      rowOf(older, 3, { deleted_at: uploadTime }),
      [newer.id],
      undefined,
    ],
    [
      "brings back a scan dropped here but not deleted",
      agreed([newer]),
      rowOf(older, 2),
      [newer.id, older.id],
      older,
    ],
  ])("%s", (_case, current, row, expectedIds, expected) => {
    const merged = mergeScanDownload(current, [row]);
    expect(ids(merged.history)).toEqual(expectedIds);
    expect(merged.history.find((entry) => entry.id === older.id)).toEqual(expected);
    if (expected) expect(merged.sync.records[older.id]?.fingerprint).toBe(scanFingerprint(expected));
  });

  it("keeps a scan changed here since, and one deleted here, whatever the cloud holds", () => {
    const vendorEdited = edited(older, "Fab Filter");
    const current = agreed([newer, vendorEdited]);
    expect(mergeScanDownload(current, [rowOf(theirs, 3)]).history).toEqual([newer, vendorEdited]);
    const deletedHere = { history: [newer], sync: withScanDeleted(agreed().sync, older.id) };
    expect(ids(mergeScanDownload(deletedHere, [rowOf(older, 3)]).history)).toEqual([newer.id]);
  });

  it("replaces the copy waiting for a choice only with a newer one", () => {
    const waiting = { scan: theirs, revision: 5, updatedAt: uploadTime };
    const current = { history: [newer, older], sync: sync({ conflicts: { [older.id]: waiting } }) };
    expect(mergeScanDownload(current, [rowOf(older, 4)]).sync.conflicts[older.id]).toEqual(waiting);
    const deletedThere = mergeScanDownload(current, [rowOf(older, 6, { deleted_at: uploadTime })]);
    expect(deletedThere.sync.conflicts[older.id]).toMatchObject({ scan: null, revision: 6 });
    expect(deletedThere.history).toEqual([newer, older]);
  });
});

describe("the user's choice about a scan", () => {
  const theirs = edited(older, "FabFilter Audio");
  const mine = edited(older, "Fab Filter");
  const inConflict = (there: ScanRecord | null): HistoryWithSync => ({
    history: [newer, mine],
    sync: sync({
      records: { [older.id]: { revision: 2, fingerprint: scanFingerprint(older) } },
      conflicts: { [older.id]: { scan: there, revision: 5, updatedAt: uploadTime } },
    }),
  });

  it("keeping this version sends it over the cloud's revision", () => {
    const kept = keepLocalScan(inConflict(theirs).sync, older.id);
    expect(kept.conflicts).toEqual({});
    expect(scansToUpload([mine], kept, "user-1", uploadTime)).toMatchObject([{ baseRevision: 5 }]);
  });

  it("using the other version takes it, or removes the scan the other computer deleted", () => {
    const taken = takeCloudScan(inConflict(theirs), older.id);
    expect(taken.history).toEqual([newer, theirs]);
    expect(scansToUpload([theirs], taken.sync, "user-1", uploadTime)).toEqual([]);
    const removed = takeCloudScan(inConflict(null), older.id);
    expect(ids(removed.history)).toEqual([newer.id]);
    expect(removed.sync.records).toEqual({});
  });

  it("says what differs in the user's words, at most five lines", () => {
    expect(scanDifferences(mine, theirs)).toEqual([
      'Pro-Q 3: vendor "Fab Filter" here, "FabFilter Audio" on the other computer',
    ]);
    expect(scanDifferences(mine, null)).toEqual(["The other computer deleted this scan."]);
    const many = scan(
      "s",
      ["A", "B", "C", "D", "E", "F"].map((name) => plugin({ name })),
    );
    expect(scanDifferences(many, { ...many, plugins: [] })).toEqual([
      "A: only on this computer's copy",
      "B: only on this computer's copy",
      "C: only on this computer's copy",
      "D: only on this computer's copy",
      "E: only on this computer's copy",
      "and 1 more",
    ]);
    expect(scanDifferences({ ...many, plugins: [] }, many)[0]).toBe("A: only on the other computer's copy");
  });
});

describe("the stored scans' sync state", () => {
  it("reads back what it stored, and leaves out what is not a record", () => {
    const state = withScanDeleted(
      sync({
        records: { a: { revision: 2, fingerprint: "f" } },
        conflicts: {
          b: { scan: older, revision: 3, updatedAt: uploadTime },
          c: { scan: null, revision: 1, updatedAt: "" },
        },
      }),
      "d",
    );
    expect(scanSyncStateFrom(JSON.parse(JSON.stringify(state)))).toEqual(state);
    expect(scanSyncStateFrom({ records: { a: 1 }, conflicts: { b: {} }, deletions: { c: "yes" } })).toEqual(
      sync({ userId: "" }),
    );
  });
});
