import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { activeIdAfterMerge, migratedScan, withScanAdded, withScanRemoved } from "../local_state";
import type { ScanRecord } from "../records";
import { normalizeScan, summaryOf } from "../records";

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const now = "2025-03-05T14:07:09.123Z";

function scans(count: number): ScanRecord[] {
  return Array.from({ length: count }, (_, index) => normalizeScan({ id: `scan-${index}`, scannedAt: now }));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(now));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("changes of the history", () => {
  it("adding a scan to a history of 50 drops the oldest and makes the new one active, for scans and summaries alike", () => {
    const added = normalizeScan({ id: "new", scannedAt: now });
    const change = withScanAdded(scans(50), added);
    expect(change.history).toHaveLength(50);
    expect(change.history[0]?.id).toBe("new");
    expect(change.history[49]?.id).toBe("scan-48");
    expect(change.activeScanId).toBe("new");
    const summaries = withScanAdded(scans(50).map(summaryOf), summaryOf(added));
    expect(summaries.history.map((scan) => scan.id)).toEqual(change.history.map((scan) => scan.id));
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

  it("after a cloud merge the first named id stays active when the merged history holds it", () => {
    const merged = scans(3);
    expect(activeIdAfterMerge(merged, ["", "scan-2", "scan-1"])).toBe("scan-2");
    expect(activeIdAfterMerge(merged, ["gone", "scan-2"])).toBe("scan-0");
    expect(activeIdAfterMerge([], ["scan-1"])).toBe("");
  });
});

describe("the legacy inventory migration", () => {
  it("makes one scan of every record, named after the first record's computer and time", () => {
    const scan = migratedScan([
      {
        name: "Diva",
        vendor: "u-he",
        machineName: "Old Mac",
        platform: "macos",
        lastScannedAt: "2024-01-01T00:00:00.000Z",
      },
      { name: "Serum", vendor: "Xfer Records", machineName: "Other" },
      "not a record",
    ]);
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
  });

  it("a first record without machine name and platform migrates into a scan of This Computer on Unknown, now", () => {
    expect(migratedScan([{ name: "Diva" }])).toMatchObject({
      machineName: "This Computer",
      platform: "Unknown",
      scannedAt: now,
    });
  });

  it.each([
    ["an empty list", []],
    ["no list", { name: "Diva" }],
    ["a list of no records", [1, "x"]],
  ])("%s migrates nothing", (_, value) => {
    expect(migratedScan(value)).toBeUndefined();
  });
});
