import { describe, expect, it } from "vitest";
import cases from "../../../../tests/fixtures/scan_diff/cases.json";
import { normalizeLibraryPlugin, normalizeScan } from "../records";
import { diffScans, newestTwoScansOfThisComputer, scanDiffSummary } from "../scan_diff";

const english = new Intl.Collator("en-US").compare;

describe("diffScans", () => {
  it.each(cases)("$case", ({ older, newer, expected }) => {
    expect(diffScans(older.map(normalizeLibraryPlugin), newer.map(normalizeLibraryPlugin), english)).toEqual(
      expected,
    );
  });
});

describe("newestTwoScansOfThisComputer", () => {
  const computer = { machineId: "m1", name: "Studio", platform: "Linux" };
  const scanOf = (id: string, machineId: string, scannedAt: string) =>
    normalizeScan({ id, machineId, machineName: "Studio", platform: "Linux", scannedAt, plugins: [] });

  it("takes this computer's newest two by time, whatever their place in the history", () => {
    const history = [
      scanOf("old", "m1", "2026-01-01T00:00:00.000Z"),
      scanOf("elsewhere", "m2", "2026-03-01T00:00:00.000Z"),
      scanOf("newest", "m1", "2026-02-01T00:00:00.000Z"),
      scanOf("middle", "m1", "2026-01-15T00:00:00.000Z"),
    ];
    const pair = newestTwoScansOfThisComputer(history, computer);
    expect([pair?.older.id, pair?.newer.id]).toEqual(["middle", "newest"]);
  });

  it("answers null with fewer than two scans of this computer", () => {
    expect(
      newestTwoScansOfThisComputer([scanOf("one", "m1", "2026-01-01T00:00:00.000Z")], computer),
    ).toBeNull();
  });
});

it("says the counts in one line", () => {
  expect(scanDiffSummary({ added: 2, removed: 1, changed: 1 })).toBe("2 added, 1 removed, 1 version changed");
  expect(scanDiffSummary({ added: 0, removed: 0, changed: 3 })).toBe(
    "0 added, 0 removed, 3 versions changed",
  );
});
