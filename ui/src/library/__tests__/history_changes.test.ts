import { describe, expect, it } from "vitest";
import { historyAtHand, scansToHold } from "../history_changes";
import { normalizeScan, summaryOf } from "../records";

const studio = { machineId: "", name: "Studio", platform: "Linux" };
const scanOf = (id: string, machineName: string, plugins: unknown[] = []) =>
  normalizeScan({ id, scannedAt: id, machineName, platform: "Linux", plugins });

describe("the scans held whole", () => {
  const newestElsewhere = scanOf("2025-03-01T00:00:00.000Z", "Old Mac");
  const newestHere = scanOf("2025-02-01T00:00:00.000Z", "Studio");
  const olderHere = scanOf("2025-01-01T00:00:00.000Z", "Studio");
  const history = [newestElsewhere, newestHere, olderHere].map(summaryOf);

  it.each([
    ["another computer's scan shown", newestElsewhere.id, [newestElsewhere.id, newestHere.id]],
    ["this computer's newest shown", newestHere.id, [newestHere.id]],
    ["an older scan of this computer shown", olderHere.id, [olderHere.id, newestHere.id]],
    ["no scan shown", "", [newestHere.id]],
  ])("are the active scan and this computer's newest: %s", (_, active, held) => {
    expect(scansToHold(history, active, studio)).toEqual(held);
  });

  it("are only the active one when no scan is this computer's", () => {
    expect(scansToHold(history, newestElsewhere.id, { ...studio, name: "Laptop" })).toEqual([
      newestElsewhere.id,
    ]);
  });
});

describe("the whole history at hand", () => {
  it("follows the window's order, takes the copies held here over the stored ones, and leaves out what neither has", () => {
    const edited = scanOf("b", "Studio", [{ name: "Edited here" }]);
    const stored = [scanOf("a", "Studio"), scanOf("b", "Studio"), scanOf("gone", "Studio")];
    const summaries = [
      summaryOf(edited),
      summaryOf(stored[0] ?? edited),
      summaryOf(scanOf("lost", "Studio")),
    ];
    expect(historyAtHand(summaries, [edited], stored)).toEqual([edited, stored[0]]);
  });
});
