import { describe, expect, it } from "vitest";
import { historyAfterMerge } from "../cloud_merge";
import { scanFromRow, scanRowOf } from "../cloud_rows";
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
