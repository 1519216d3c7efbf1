import { describe, expect, it } from "vitest";
import type { LibraryFileSummary, ScanComparison } from "../../host";
import {
  type LibraryExportReport,
  type LibraryImportReport,
  passphraseMissingText,
  passphrasesDifferText,
} from "../../library/library_files";
import { normalizeNote } from "../../library/notes";
import { plugin, scan, seed, storedScans, storeWithHistory, testTime } from "../test_support";
import { passphraseNeededText, sameScanText, twoScansNeededText } from "./slice";

const older = scan("2025-01-01T00:00:00.000Z", [plugin({ name: "Echo", vendor: "Alpha" })]);
const newer = scan("2025-02-01T00:00:00.000Z", [plugin({ name: "Echo", vendor: "Alpha" })]);

const exported: LibraryExportReport = {
  path: "/home/me/Studio.rackward",
  scans: 2,
  notes: 3,
  deletedNotes: 0,
  notesLeftOut: [],
  notesSealed: true,
};

describe("exporting the library", () => {
  it.each([
    ["", "", false, passphraseMissingText],
    ["river stone", "river stones", false, passphrasesDifferText],
    ["river stone", "", false, passphrasesDifferText],
  ])(
    "refuses the passphrases %j and %j without asking where to save",
    async (passphrase, confirmation, withoutNotes, text) => {
      const { state, host } = storeWithHistory([newer]);
      state().libraryFiles.openExport();
      state().libraryFiles.editExport({ passphrase, confirmation, withoutNotes });
      await state().libraryFiles.confirmExport();
      expect(state().libraryFiles.exportDialog?.message).toBe(text);
      expect(host.chooseFile).not.toHaveBeenCalled();
      expect(host.exportLibrary).not.toHaveBeenCalled();
    },
  );

  it("writes nothing when the save dialog is cancelled, and keeps the dialog as it was", async () => {
    const { state, host } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue(null);
    state().libraryFiles.openExport();
    state().libraryFiles.editExport({ passphrase: "river stone", confirmation: "river stone" });
    await state().libraryFiles.confirmExport();
    expect(host.chooseFile).toHaveBeenCalledWith({
      mode: "save",
      kind: "library",
      suggestedName: expect.stringMatching(/^Rackward Library \d{4}-\d{2}-\d{2}\.rackward$/),
    });
    expect(host.exportLibrary).not.toHaveBeenCalled();
    expect(state().libraryFiles.exportDialog).toMatchObject({
      busy: false,
      message: "",
      passphrase: "river stone",
    });
    expect(state().window.status).toBe("");
  });

  it("saves the chosen contents under the passphrase, or without notes, and says where", async () => {
    const { state, host } = storeWithHistory([newer, older]);
    host.chooseFile.mockResolvedValue("/home/me/Studio.rackward");
    host.exportLibrary.mockResolvedValue(exported);
    state().libraryFiles.openExport();
    state().libraryFiles.editExport({
      contents: "history",
      passphrase: "river stone",
      confirmation: "river stone",
    });
    await state().libraryFiles.confirmExport();
    expect(host.exportLibrary).toHaveBeenCalledWith("/home/me/Studio.rackward", "history", "river stone");
    expect(state().libraryFiles.exportDialog).toBeNull();
    expect(state().window.status).toBe("Library saved to /home/me/Studio.rackward (2 scans, 3 notes).");

    host.exportLibrary.mockResolvedValue({ ...exported, scans: 1, notes: 0, notesSealed: false });
    state().libraryFiles.openExport();
    state().libraryFiles.editExport({ withoutNotes: true });
    await state().libraryFiles.confirmExport();
    expect(host.exportLibrary).toHaveBeenLastCalledWith("/home/me/Studio.rackward", "active-scan", null);
    expect(state().window.status).toBe("Library saved to /home/me/Studio.rackward (1 scan, without notes).");
  });

  it("shows the native side's refusal in the dialog and lets the user try again", async () => {
    const { state, host } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue("/media/full/Studio.rackward");
    host.exportLibrary.mockRejectedValue(
      "Could not write the library file /media/full/Studio.rackward: No space left on device",
    );
    state().libraryFiles.openExport();
    state().libraryFiles.editExport({ withoutNotes: true });
    await state().libraryFiles.confirmExport();
    expect(state().libraryFiles.exportDialog).toMatchObject({
      busy: false,
      message: "Could not write the library file /media/full/Studio.rackward: No space left on device",
    });
    expect(state().window.status).toBe("");
  });

  it("saves the active library as CSV to the file chosen for it", async () => {
    const { state, host } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue("/home/me/Studio.csv");
    host.exportLibraryCsv.mockResolvedValue({ path: "/home/me/Studio.csv", plugins: 1 });
    state().libraryFiles.openExport();
    await state().libraryFiles.exportCsv();
    expect(host.chooseFile).toHaveBeenCalledWith(expect.objectContaining({ mode: "save", kind: "csv" }));
    expect(host.exportLibraryCsv).toHaveBeenCalledWith("/home/me/Studio.csv");
    expect(state().window.status).toBe("Saved 1 plugin as CSV to /home/me/Studio.csv.");
    expect(state().libraryFiles.exportDialog).toBeNull();
  });
});

describe("importing a library file", () => {
  const path = "/media/stick/Old Mac.rackward";
  const summaryOf = (hasNotes: boolean): LibraryFileSummary => ({
    version: "1.0",
    exportedAt: "2025-02-02T10:00:00.000Z",
    exportedBy: "Rackward 0.1.3",
    contents: "history",
    scans: 1,
    hasNotes,
  });
  const report: LibraryImportReport = {
    scansAdded: 1,
    scansUpdated: 0,
    scansSkipped: 1,
    scansLeftOut: 0,
    notesAdded: 1,
    notesUpdated: 0,
    notesDeleted: 0,
    notesKept: 0,
    activeScanId: newer.id,
  };
  const imported = scan("2024-12-01T00:00:00.000Z", [plugin({ name: "Chorus", vendor: "Beta" })], {
    machineName: "Old Mac",
    platform: "macOS",
  });
  const note = normalizeNote({ authMethod: "license_key", licenseKey: "BETA-42" });

  it("changes nothing when the open dialog is cancelled", async () => {
    const { state, host, database } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue(null);
    await state().libraryFiles.startImport();
    expect(host.chooseFile).toHaveBeenCalledWith({ mode: "open", kind: "library" });
    expect(host.inspectLibraryFile).not.toHaveBeenCalled();
    expect(host.importLibrary).not.toHaveBeenCalled();
    expect(state().libraryFiles).toMatchObject({ importing: false, importPrompt: null });
    expect(storedScans(database)).toEqual([newer]);
    expect(state().window.status).toBe("");
  });

  it("asks for the passphrase of sealed notes, keeps a refused one from changing anything, then shows what arrived", async () => {
    const { state, host, database } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue(path);
    host.inspectLibraryFile.mockResolvedValue(summaryOf(true));
    await state().libraryFiles.startImport();
    expect(state().libraryFiles.importPrompt).toMatchObject({ path, passphrase: "" });
    expect(host.importLibrary).not.toHaveBeenCalled();

    await state().libraryFiles.confirmImport();
    expect(state().libraryFiles.importPrompt?.message).toBe(passphraseNeededText);
    expect(host.importLibrary).not.toHaveBeenCalled();

    host.importLibrary.mockRejectedValueOnce("The passphrase does not open the notes of this library file.");
    state().libraryFiles.editImportPassphrase("wrong");
    await state().libraryFiles.confirmImport();
    expect(host.importLibrary).toHaveBeenCalledWith(path, "wrong");
    expect(state().libraryFiles.importPrompt).toMatchObject({
      busy: false,
      message: "The passphrase does not open the notes of this library file.",
    });
    expect(state().library.history.map((entry) => entry.id)).toEqual([newer.id]);

    // The native side merges the file into the stored data; the window reads it again.
    host.importLibrary.mockImplementationOnce(async () => {
      await database.changeScanHistory({
        put: [newer, imported],
        remove: [],
        order: [newer.id, imported.id],
        activeScanId: newer.id,
      });
      await database.changeNotes({
        put: { "vendor:beta": note },
        remove: [],
        noteUpdatedAt: { "vendor:beta": testTime },
      });
      return report;
    });
    state().libraryFiles.editImportPassphrase("river stone");
    await state().libraryFiles.confirmImport();
    expect(state().libraryFiles.importPrompt).toBeNull();
    expect(state().library.history.map((entry) => entry.id)).toEqual([newer.id, imported.id]);
    expect(state().notes.notes["vendor:beta"]).toMatchObject({ licenseKey: "BETA-42" });
    expect(state().notes.noteUpdatedAt["vendor:beta"]).toBe(testTime);
    expect(state().window.status).toBe("Library imported: 1 scan added, 1 already here; 1 note added.");
  });

  it("imports a file without notes at once", async () => {
    const { state, host } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue(path);
    host.inspectLibraryFile.mockResolvedValue(summaryOf(false));
    host.importLibrary.mockResolvedValue({ ...report, notesAdded: 0, scansSkipped: 0 });
    await state().libraryFiles.startImport();
    expect(host.importLibrary).toHaveBeenCalledWith(path, null);
    expect(state().libraryFiles.importPrompt).toBeNull();
    expect(state().window.status).toBe("Library imported: 1 scan added; 0 notes added.");
  });

  it("says why a file cannot be imported, and imports nothing", async () => {
    const { state, host } = storeWithHistory([newer]);
    host.chooseFile.mockResolvedValue(path);
    host.inspectLibraryFile.mockRejectedValue(
      "The library file Old Mac.rackward is of version 2.0, newer than this version of Rackward reads.",
    );
    await state().libraryFiles.startImport();
    expect(host.importLibrary).not.toHaveBeenCalled();
    expect(state().window.status).toBe(
      "The library file Old Mac.rackward is of version 2.0, newer than this version of Rackward reads.",
    );
    expect(state().libraryFiles).toMatchObject({ importing: false, importPrompt: null });
  });
});

describe("comparing scans", () => {
  const here = { name: "Studio", platform: "Linux", machineId: "m1" };
  const mine = (id: string) => scan(id, [], { machineId: "m1" });
  const theirs = (id: string) => scan(id, [], { machineId: "m2", machineName: "Old Mac" });
  const comparison: ScanComparison = {
    older: { id: "a", scannedAt: "a", machineName: "Studio", platform: "Linux", pluginCount: 0 },
    newer: { id: "b", scannedAt: "b", machineName: "Studio", platform: "Linux", pluginCount: 1 },
    counts: { added: 1, removed: 0, changed: 0 },
    vendors: [
      {
        vendor: "Alpha",
        added: [{ name: "Echo", formats: ["VST3"], versions: ["1.0"] }],
        removed: [],
        changed: [],
      },
    ],
  };

  it("compares this computer's newest two first, even with another computer's scan between them", async () => {
    const history = [
      theirs("2025-04-01T00:00:00.000Z"),
      mine("2025-03-01T00:00:00.000Z"),
      theirs("2025-02-15T00:00:00.000Z"),
      mine("2025-02-01T00:00:00.000Z"),
      mine("2025-01-01T00:00:00.000Z"),
    ];
    const { state, store, host } = storeWithHistory(history);
    seed(store, { library: { machine: here } });
    host.compareScans.mockResolvedValue(comparison);
    await state().libraryFiles.openComparison();
    expect(host.compareScans).toHaveBeenCalledWith({
      olderScanId: "2025-02-01T00:00:00.000Z",
      newerScanId: "2025-03-01T00:00:00.000Z",
    });
    expect(state().libraryFiles.comparison).toMatchObject({ result: comparison, busy: false, message: "" });
  });

  it("falls back to the history's newest two when this computer has fewer than two", async () => {
    const { state, store, host } = storeWithHistory([
      theirs("2025-02-01T00:00:00.000Z"),
      mine("2025-01-01T00:00:00.000Z"),
    ]);
    seed(store, { library: { machine: here } });
    host.compareScans.mockResolvedValue(comparison);
    await state().libraryFiles.openComparison();
    expect(host.compareScans).toHaveBeenCalledWith({
      olderScanId: "2025-01-01T00:00:00.000Z",
      newerScanId: "2025-02-01T00:00:00.000Z",
    });
  });

  it("needs two scans, and two different ones", async () => {
    const alone = storeWithHistory([mine("2025-01-01T00:00:00.000Z")]);
    await alone.state().libraryFiles.openComparison();
    expect(alone.state().window.status).toBe(twoScansNeededText);
    expect(alone.state().libraryFiles.comparison).toBeNull();

    const { state, host } = storeWithHistory([
      mine("2025-02-01T00:00:00.000Z"),
      mine("2025-01-01T00:00:00.000Z"),
    ]);
    host.compareScans.mockResolvedValue(comparison);
    await state().libraryFiles.openComparison();
    await state().libraryFiles.chooseCompared({ olderScanId: "2025-02-01T00:00:00.000Z" });
    expect(host.compareScans).toHaveBeenCalledTimes(1);
    expect(state().libraryFiles.comparison).toMatchObject({ result: null, message: sameScanText });
  });

  it("shows the answer of the pair chosen last, not of an earlier one that answers later", async () => {
    const history = [
      mine("2025-03-01T00:00:00.000Z"),
      mine("2025-02-01T00:00:00.000Z"),
      mine("2025-01-01T00:00:00.000Z"),
    ];
    const { state, host } = storeWithHistory(history);
    let answerFirst: (value: ScanComparison) => void = () => {};
    host.compareScans.mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve)));
    const later = { ...comparison, counts: { added: 0, removed: 2, changed: 0 } };
    host.compareScans.mockResolvedValueOnce(later);
    const first = state().libraryFiles.openComparison();
    await state().libraryFiles.chooseCompared({ olderScanId: "2025-01-01T00:00:00.000Z" });
    answerFirst(comparison);
    await first;
    expect(state().libraryFiles.comparison?.result).toBe(later);
  });
});
