import { describe, expect, it } from "vitest";
import { exportOutcomeText, importOutcomeText } from "../library_files";

describe("what an export or an import did, as the status line says it", () => {
  const nothing = {
    scansAdded: 0,
    scansUpdated: 0,
    scansSkipped: 0,
    scansLeftOut: 0,
    notesAdded: 0,
    notesUpdated: 0,
    notesDeleted: 0,
    notesKept: 0,
  };

  it.each([
    [nothing, "Library imported: 0 scans added; 0 notes added."],
    [
      { ...nothing, scansAdded: 3, scansUpdated: 1, scansSkipped: 2, scansLeftOut: 4 },
      "Library imported: 3 scans added, 1 updated, 2 already here, 4 left out (the history keeps 50 scans); 0 notes added.",
    ],
    [
      { ...nothing, scansAdded: 1, notesAdded: 1, notesUpdated: 2, notesDeleted: 1, notesKept: 3 },
      "Library imported: 1 scan added; 1 note added, 2 updated, 1 deleted, 3 kept as changed here later.",
    ],
  ])("an import of %j", (report, text) => {
    expect(importOutcomeText(report)).toBe(text);
  });

  it("names the notes an export left out because this computer cannot open them", () => {
    const report = { path: "/tmp/a.rackward", scans: 1, notes: 2, notesSealed: true };
    expect(exportOutcomeText({ ...report, notesLeftOut: ["vendor:acme"] })).toBe(
      "Library saved to /tmp/a.rackward (1 scan, 2 notes). 1 note that this computer cannot open was left out.",
    );
    expect(exportOutcomeText({ ...report, notesLeftOut: ["vendor:acme", "vendor:beta"] })).toBe(
      "Library saved to /tmp/a.rackward (1 scan, 2 notes). 2 notes that this computer cannot open were left out.",
    );
  });
});
