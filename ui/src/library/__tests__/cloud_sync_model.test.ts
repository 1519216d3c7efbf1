import { describe, expect, it } from "vitest";
import { historyAfterMerge, mergeNotes, mergeScans } from "../cloud_merge";
import { noteDeletionRow, noteRowsOf, noteSyncRow, scanFromRow, scanRowOf } from "../cloud_rows";
import { emptyNote, normalizeNote } from "../notes";
import type { ScanRecord } from "../records";
import { normalizeLibraryPlugin, normalizeScan } from "../records";
import { errorMessage, messageSaysSignedOut, ownMessage } from "../sync_status";

const userId = "5b0c0c61-7a51-4c1e-9d0e-3b6d2f1a9e11";
const uploadTime = "2025-06-01T08:00:00.000Z";

function scan(id: string, scannedAt: string, updatedAt = scannedAt, machineName = "Studio"): ScanRecord {
  return normalizeScan({
    id,
    scannedAt,
    updatedAt,
    machineName,
    platform: "macOS",
    plugins: [normalizeLibraryPlugin({ name: `Plugin of ${id}`, vendor: "FabFilter" })],
  });
}

function rowOf(record: ScanRecord, fields: Record<string, unknown> = {}) {
  return { ...scanRowOf(record, userId, uploadTime), ...fields };
}

describe("scan rows", () => {
  it("carries every column of a scan and its plug-ins under scan_json.plugins", () => {
    const record = scan("2025-05-01T10:00:00.000Z", "2025-05-01T10:00:00.000Z", "2025-05-02T09:00:00.000Z");
    expect(scanRowOf(record, userId, uploadTime)).toEqual({
      user_id: userId,
      local_scan_id: record.id,
      machine_name: "Studio",
      platform: "macOS",
      scanned_at: "2025-05-01T10:00:00.000Z",
      updated_at: "2025-05-02T09:00:00.000Z",
      deleted_at: null,
      plugin_count: 1,
      scan_json: { plugins: record.plugins },
    });
  });

  it("carries a scan's machine id in scan_json and brings it back, and old rows without one stay without", () => {
    const machineId = "0123456789abcdef0123456789abcdef";
    const record = normalizeScan({ ...scan("s1", "2025-05-01T10:00:00.000Z"), machineId });
    const row = scanRowOf(record, userId, uploadTime);
    expect(row.scan_json).toEqual({ plugins: record.plugins, machineId });
    expect(scanFromRow(JSON.parse(JSON.stringify(row)))).toEqual(record);

    const old = scan("s2", "2025-05-01T10:00:00.000Z");
    expect(scanRowOf(old, userId, uploadTime).scan_json).toEqual({ plugins: old.plugins });
    expect("machineId" in scanFromRow(rowOf(old))).toBe(false);
    expect("machineId" in scanFromRow({ ...rowOf(old), scan_json: [{ name: "A" }] })).toBe(false);
  });

  it("takes the scan time, then the upload time, when a scan carries no change time", () => {
    const record = { ...scan("a", "2025-05-01T10:00:00.000Z"), updatedAt: "" };
    expect(scanRowOf(record, userId, uploadTime).updated_at).toBe("2025-05-01T10:00:00.000Z");
    expect(scanRowOf({ ...record, scannedAt: "" }, userId, uploadTime).updated_at).toBe(uploadTime);
  });

  it.each([
    ["the plugins member of an object", { plugins: [{ name: "Pro-Q 3" }] }, ["Pro-Q 3"]],
    ["a bare list", [{ name: "Pro-Q 3" }, { name: "Pro-C 2" }], ["Pro-Q 3", "Pro-C 2"]],
    ["an object without plugins", { other: 1 }, []],
    ["nothing", null, []],
    ["a plugins member that is no list", { plugins: "Pro-Q 3" }, []],
  ])("reads a row's plug-ins from %s", (_case, scanJson, names) => {
    const record = scanFromRow({ local_scan_id: "s1", scanned_at: uploadTime, scan_json: scanJson });
    expect(record.plugins.map((plugin) => plugin.name)).toEqual(names);
  });

  it("renames a row's columns into a scan and gives a row without an id a fresh one each time", () => {
    const row = {
      local_scan_id: "",
      machine_name: " This Mac ",
      platform: "MacOS",
      scanned_at: "2025-05-01T10:00:00.000Z",
      updated_at: "2025-05-03T10:00:00.000Z",
      deleted_at: null,
      scan_json: { plugins: [] },
    };
    const first = scanFromRow(row);
    expect(first).toMatchObject({
      machineName: "This Computer",
      platform: "macOS",
      scannedAt: "2025-05-01T10:00:00.000Z",
      updatedAt: "2025-05-03T10:00:00.000Z",
      deletedAt: null,
    });
    expect(first.id).not.toBe("");
    expect(scanFromRow(row).id).not.toBe(first.id);
  });
});

describe("note rows", () => {
  const note = { ...emptyNote(), authMethod: "ilok", ilokUser: "studio-a" };

  it("uploads every note with its own time, or the upload time, and never as a deletion", () => {
    const rows = noteRowsOf(
      { "vendor:fabfilter": note, "vendor:soundtoys": "Serial in the mail" },
      { "vendor:fabfilter": "2025-05-01T10:00:00.000Z" },
      userId,
      uploadTime,
    );
    expect(rows).toEqual([
      {
        user_id: userId,
        note_key: "vendor:fabfilter",
        note: JSON.stringify({ rackwardNoteVersion: 2, ...normalizeNote(note) }),
        updated_at: "2025-05-01T10:00:00.000Z",
        deleted_at: null,
      },
      {
        user_id: userId,
        note_key: "vendor:soundtoys",
        note: "Serial in the mail",
        updated_at: uploadTime,
        deleted_at: null,
      },
    ]);
  });

  it("sends a note without content as a deletion at its time", () => {
    expect(noteSyncRow(userId, "vendor:fabfilter", emptyNote(), uploadTime)).toEqual({
      user_id: userId,
      note_key: "vendor:fabfilter",
      note: "",
      updated_at: uploadTime,
      deleted_at: uploadTime,
    });
    expect(noteSyncRow(userId, "vendor:fabfilter", note, uploadTime).deleted_at).toBeNull();
    expect(noteDeletionRow(userId, "k", uploadTime)).toEqual({
      user_id: userId,
      note_key: "k",
      note: "",
      updated_at: uploadTime,
      deleted_at: uploadTime,
    });
  });
});

describe("mergeScans", () => {
  const older = "2025-05-01T10:00:00.000Z";
  const newer = "2025-05-02T10:00:00.000Z";

  it("brings every live row newest first and never a tombstone", () => {
    const rows = [
      rowOf(scan("b", older)),
      rowOf(scan("c", "2025-04-01T10:00:00.000Z"), { deleted_at: newer }),
      rowOf(scan("a", newer)),
    ];
    expect(mergeScans([], rows).map((record) => record.id)).toEqual(["a", "b"]);
  });

  it("removes a local scan whose row is a tombstone", () => {
    const local = [scan("a", newer), scan("b", older)];
    const merged = mergeScans(local, [rowOf(scan("a", newer), { deleted_at: newer })]);
    expect(merged.map((record) => record.id)).toEqual(["b"]);
  });

  it.each([
    ["a later row replaces the local scan", newer, "Cloud"],
    ["a row of the same time leaves the local scan", older, "Local"],
    ["an earlier row leaves the local scan", "2025-04-30T10:00:00.000Z", "Local"],
  ])("%s", (_case, rowUpdatedAt, machine) => {
    const local = [scan("a", older, older, "Local")];
    const row = rowOf(scan("a", older, rowUpdatedAt, "Cloud"));
    expect(mergeScans(local, [row])[0]?.machineName).toBe(machine);
  });

  it("compares times as instants, not as text", () => {
    const local = [scan("a", older, "2025-05-01T12:00:00.000Z", "Local")];
    const row = rowOf(scan("a", older, older, "Cloud"), { updated_at: "2025-05-01T13:00:00+02:00" });
    expect(mergeScans(local, [row])[0]?.machineName).toBe("Local");
  });

  it("keeps scans of the same scan time in their order", () => {
    const local = [scan("x", older), scan("y", older)];
    const merged = mergeScans(local, [rowOf(scan("z", older))]);
    expect(merged.map((record) => record.id)).toEqual(["x", "y", "z"]);
  });

  it("does not bring back a scan deleted here after the download was asked for", () => {
    const rows = [rowOf(scan("a", newer)), rowOf(scan("b", older))];
    const merged = mergeScans([scan("b", older)], rows, { deletedHere: new Set(["a"]) });
    expect(merged.map((record) => record.id)).toEqual(["b"]);
  });

  it("keeps a merge of more than 50 scans whole", () => {
    const rows = Array.from({ length: 60 }, (_, index) =>
      rowOf(scan(`s${index}`, new Date(Date.UTC(2025, 0, 1, 0, index)).toISOString())),
    );
    expect(mergeScans([], rows)).toHaveLength(60);
  });
});

describe("mergeNotes", () => {
  const local = "2025-05-01T10:00:00.000Z";
  const cloudNote = { ...emptyNote(), licenseKey: "CLOUD-KEY" };
  const noteRow = (fields: Record<string, unknown>) => ({
    note_key: "vendor:fabfilter",
    note: JSON.stringify({ rackwardNoteVersion: 2, ...cloudNote }),
    deleted_at: null,
    ...fields,
  });

  it.each([
    ["a row of the same time replaces the local note", local, "CLOUD-KEY"],
    ["a later row replaces the local note", "2025-05-02T10:00:00.000Z", "CLOUD-KEY"],
    ["an earlier row leaves the local note", "2025-04-30T10:00:00.000Z", "LOCAL-KEY"],
  ])("%s", (_case, rowTime, licenseKey) => {
    const merged = mergeNotes(
      { "vendor:fabfilter": { ...emptyNote(), licenseKey: "LOCAL-KEY" } },
      { "vendor:fabfilter": local },
      [noteRow({ updated_at: rowTime })],
      uploadTime,
    );
    expect(normalizeNote(merged.notes["vendor:fabfilter"]).licenseKey).toBe(licenseKey);
    expect(merged.noteUpdatedAt["vendor:fabfilter"]).toBe(licenseKey === "CLOUD-KEY" ? rowTime : local);
  });

  it("removes a note whose winning row is a tombstone and keeps the tombstone's time", () => {
    const merged = mergeNotes(
      { "vendor:fabfilter": "Local text" },
      { "vendor:fabfilter": local },
      [noteRow({ note: "", updated_at: "2025-05-02T10:00:00.000Z", deleted_at: "2025-05-02T10:00:00.000Z" })],
      uploadTime,
    );
    expect(merged).toEqual({ notes: {}, noteUpdatedAt: { "vendor:fabfilter": "2025-05-02T10:00:00.000Z" } });
  });

  it("brings a new note, reads text that is no versioned JSON as a legacy note, and times a row without a time now", () => {
    const merged = mergeNotes(
      {},
      {},
      [
        noteRow({ note_key: "vendor:a", updated_at: local }),
        noteRow({ note_key: "vendor:b", note: '{"rackwardNoteVersion":1,"notes":"x"}', updated_at: null }),
      ],
      uploadTime,
    );
    expect(merged.notes["vendor:a"]).toEqual(normalizeNote(cloudNote));
    expect(merged.notes["vendor:b"]).toBe('{"rackwardNoteVersion":1,"notes":"x"}');
    expect(merged.noteUpdatedAt).toEqual({ "vendor:a": local, "vendor:b": uploadTime });
  });

  it("leaves the maps it was given as they were", () => {
    const notes = { "vendor:a": "Local" };
    const times = { "vendor:a": local };
    mergeNotes(
      notes,
      times,
      [noteRow({ note_key: "vendor:a", updated_at: "2025-06-01T00:00:00.000Z" })],
      uploadTime,
    );
    expect(notes).toEqual({ "vendor:a": "Local" });
    expect(times).toEqual({ "vendor:a": local });
  });
});

describe("historyAfterMerge", () => {
  const a = scan("a", "2025-05-02T10:00:00.000Z");
  const b = scan("b", "2025-05-01T10:00:00.000Z");

  it.each([
    ["the first candidate that the history holds", ["b", "a"], "b"],
    ["the next candidate when the first is empty", ["", "b"], "b"],
    ["the first scan when the first candidate is not in the history", ["gone", "b"], "a"],
    ["the first scan when there is no candidate", ["", "", ""], "a"],
  ])("makes active %s", (_case, candidates, active) => {
    expect(historyAfterMerge([], [a, b], candidates).activeScanId).toBe(active);
  });

  it("keeps the local scans when the merge would take every one of them away", () => {
    expect(historyAfterMerge([b], [], ["b"])).toEqual({ history: [b], activeScanId: "b" });
  });

  it("leaves an empty history alone", () => {
    expect(historyAfterMerge([], [], ["x"])).toEqual({ history: null, activeScanId: "" });
  });
});

describe("cloud errors", () => {
  it.each([
    [{ message: 'new row violates row-level security policy for table "scans"' }, true],
    [{ message: "JWT expired" }, true],
    [new Error("Unauthorized"), true],
    ["Not authenticated", true],
    [{ message: "Invalid token signature" }, true],
    [{ message: "Failed to fetch" }, false],
    [{ code: "PGRST301" }, false],
  ])("reads %j as signed out: %s", (error, signedOut) => {
    expect(messageSaysSignedOut(error)).toBe(signedOut);
  });

  it("reads an error's own message, or the error as text", () => {
    expect(errorMessage({ message: "Request timed out" })).toBe("Request timed out");
    expect(errorMessage("offline")).toBe("offline");
    expect(errorMessage({ message: "" })).toBe("[object Object]");
    expect(ownMessage({ message: "  " })).toBeUndefined();
    expect(ownMessage(new Error("Invalid login credentials"))).toBe("Invalid login credentials");
  });
});
