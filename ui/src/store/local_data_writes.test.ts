// What each change of the window writes to the local data: only what changed, one call each.
import { describe, expect, it } from "vitest";
import { scanRowOf } from "../library/cloud_rows";
import { emptyNote } from "../library/notes";
import { summaryOf } from "../library/records";
import {
  activeScan,
  cloudOver,
  loadedHistory,
  makeTestStore,
  plugin,
  scan,
  seed,
  signedInAs,
  signedInBackend,
  storedScans,
  storeWithHistory,
  testTime,
} from "./test_support";

const scanAt = (day: number, machineName = "Studio") => {
  const time = `2025-01-${String(day).padStart(2, "0")}T00:00:00.000Z`;
  return scan(time, [plugin({ name: `Plugin ${day}` })], { machineName });
};

describe("changes of the history", () => {
  it("a new scan writes that scan, the active id, and the removal of the scan cut at 50", async () => {
    const history = Array.from({ length: 50 }, (_, index) => scanAt(50 - index));
    const test = storeWithHistory(history);
    test.host.scanPlugins.mockResolvedValue([]);
    await test.state().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    const added = activeScan(test.state());
    expect(test.host.changeScanHistory.mock.calls).toEqual([
      [{ put: [added], remove: [history[49]?.id], activeScanId: testTime }],
    ]);
    expect(test.state().library.history).toHaveLength(50);
    expect(storedScans(test.database).map((entry) => entry.id)).toEqual(
      test.state().library.history.map((entry) => entry.id),
    );
    expect(test.state().window.status).toBe("Scan complete. 0 plugins found.");
  });

  it("a new scan shows at once, is written and checked once drawn, and a change meanwhile is written after it", async () => {
    const frames: Array<() => void> = [];
    const test = storeWithHistory([scanAt(1)], {
      afterTwoFrames: () => new Promise<void>((resolve) => frames.push(resolve)),
    });
    test.host.scanPlugins.mockResolvedValue([
      {
        name: "Echo",
        vendor: "Alpha",
        vendor_domain: "",
        reinstall_url: "",
        vendor_confidence: 0.9,
        vendor_sources: [],
        raw_vendor: "Alpha",
        format: "VST3",
        version: "1.0",
        path: "/vst3/Echo.vst3",
      },
    ]);
    const scanning = test.state().library.startScan({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "",
    });
    // The first wait is the one before the scan, for the progress screen.
    await expect.poll(() => frames.length).toBe(1);
    frames.shift()?.();
    await expect.poll(() => test.state().library.history).toHaveLength(2);
    const added = activeScan(test.state());
    const echo = added?.plugins[0];
    if (!echo) throw new Error("the new scan has no plug-in");
    expect(test.host.changeScanHistory).not.toHaveBeenCalled();
    expect(test.host.findExistingPaths).not.toHaveBeenCalled();

    test.state().dialogs.openVendorEdit(echo);
    test.state().dialogs.setVendorEditText("Quiet Audio");
    const editing = test.state().dialogs.saveVendor();
    await Promise.resolve();
    expect(test.host.changeScanHistory).not.toHaveBeenCalled();
    expect(test.state().window.status).not.toMatch(/^Scan complete/);

    expect(frames).toHaveLength(1);
    frames.shift()?.();
    await Promise.all([scanning, editing]);
    const edited = activeScan(test.state());
    expect(test.host.changeScanHistory.mock.calls).toEqual([
      [{ put: [added], remove: [], activeScanId: added?.id }],
      [{ put: [edited], remove: [] }],
    ]);
    expect(storedScans(test.database)[0]?.plugins[0]?.vendor).toBe("Quiet Audio");
  });

  it("a new scan in a window that draws nothing, such as a hidden one, is still written", async () => {
    let waits = 0;
    const test = storeWithHistory([], {
      afterTwoFrames: () => (waits++ === 0 ? Promise.resolve() : new Promise<void>(() => {})),
    });
    test.host.scanPlugins.mockResolvedValue([]);
    await test.state().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(storedScans(test.database)).toEqual([activeScan(test.state())]);
    expect(test.state().window.status).toBe("Scan complete. 0 plugins found.");
  });

  it("a vendor edit writes the one scan it changed, in its place", async () => {
    const [edited, other] = [scanAt(2), scanAt(1)];
    const test = storeWithHistory([edited, other]);
    const first = edited.plugins[0];
    if (!first) throw new Error("the scan has no plug-in");
    test.state().dialogs.openVendorEdit(first);
    test.state().dialogs.setVendorEditText("Quiet Audio");
    await test.state().dialogs.saveVendor();
    const changed = activeScan(test.state());
    expect(changed?.plugins[0]?.vendor).toBe("Quiet Audio");
    expect(test.host.changeScanHistory.mock.calls).toEqual([[{ put: [changed], remove: [] }]]);
    expect(storedScans(test.database)).toEqual([changed, other]);
  });

  it("a deletion removes that scan and writes the next active id; choosing a scan writes the id alone", async () => {
    const [newest, middle, oldest] = [scanAt(3), scanAt(2, "Old Mac"), scanAt(1, "Old Mac")];
    const test = makeTestStore({ stored: { history: [newest, middle, oldest] } });
    // As start-up leaves it: the active scan held whole, the others as summaries.
    seed(test.store, { library: { ...loadedHistory([newest, middle, oldest]), heldScans: [newest] } });
    await test.state().library.chooseScan(oldest.id);
    expect(test.host.readScans.mock.calls).toEqual([[[oldest.id]]]);
    expect(activeScan(test.state())).toEqual(oldest);
    test.state().dialogs.requestScanDeletion();
    await test.state().dialogs.confirmScanDeletion();
    expect(test.host.changeScanHistory.mock.calls).toEqual([
      [{ put: [], remove: [], activeScanId: oldest.id }],
      [{ put: [], remove: [oldest.id], activeScanId: newest.id }],
    ]);
    expect(storedScans(test.database)).toEqual([newest, middle]);
    expect(test.state().library.history).toEqual([newest, middle].map(summaryOf));
  });

  it("a refused write says so on the status line and keeps the change in the window", async () => {
    const test = storeWithHistory([scanAt(1)]);
    test.host.changeScanHistory.mockRejectedValueOnce(
      "Could not save the scan history: database or disk is full.",
    );
    test.host.scanPlugins.mockResolvedValue([]);
    await test.state().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(test.state().window.status).toBe(
      "Could not save the change on this computer. Could not save the scan history: database or disk is full. The change stays until the window closes.",
    );
    expect(test.state().library.history).toHaveLength(2);
    expect(storedScans(test.database)).toHaveLength(1);
  });

  it("says a scan is deleted only once the deletion is stored", async () => {
    const [kept, doomed] = [scanAt(2), scanAt(1)];
    const refused = "Could not save the scan history: attempt to write a readonly database.";
    const test = storeWithHistory([doomed, kept]);
    let answer: (value: null) => void = () => {};
    test.host.changeScanHistory
      .mockReturnValueOnce(new Promise((resolve) => (answer = resolve)))
      .mockRejectedValueOnce(refused);
    const deleting = test.state().library.deleteScan(doomed.id);
    await Promise.resolve();
    expect(test.state().library.history).toEqual([summaryOf(kept)]);
    expect(test.state().library.scanNotice).toBe("");
    answer(null);
    await deleting;
    expect(test.state().library.scanNotice).toBe("Deleted selected scan from history.");

    seed(test.store, { library: { scanNotice: "" } });
    await test.state().library.deleteScan(kept.id);
    expect(test.state().library.scanNotice).toBe("");
    expect(test.state().window.status).toBe(
      `Could not save the change on this computer. ${refused} The change stays until the window closes.`,
    );
  });
});

describe("a cloud merge", () => {
  it("writes the scans it brought or replaced, the removal of tombstoned ones, the order and the active id", async () => {
    const backend = signedInBackend();
    const session = backend.heldSession();
    if (!session) throw new Error("the backend holds no session");
    const [kept, replaced, tombstoned] = [scanAt(3), scanAt(2), scanAt(1)];
    const newer = {
      ...replaced,
      updatedAt: "2025-06-01T00:00:00.000Z",
      plugins: [plugin({ name: "Newer" })],
    };
    const brought = scanAt(4, "Old Mac");
    const test = makeTestStore({
      cloud: cloudOver(backend),
      stored: { history: [kept, replaced, tombstoned] },
    });
    seed(test.store, { library: loadedHistory([kept, replaced, tombstoned]), account: signedInAs(session) });
    // Every local scan is uploaded first; the other computer's rows are written after that.
    backend.beforeCall = (operation) => {
      if (operation !== "downloadScans") return;
      backend.scans = [
        { ...scanRowOf(kept, session.userId, testTime), revision: 1 },
        { ...scanRowOf(newer, session.userId, testTime), revision: 2 },
        { ...scanRowOf(tombstoned, session.userId, testTime), deleted_at: testTime, revision: 2 },
        { ...scanRowOf(brought, session.userId, testTime), revision: 1 },
      ];
    };
    test.state().account.requestFullSync("signin");
    await test.state().account.whenCloudIdle();

    expect(test.host.readScanHistory).toHaveBeenCalledTimes(2);
    expect(test.host.changeScanHistory.mock.calls).toEqual([
      [
        {
          put: [brought, newer],
          remove: [tombstoned.id],
          order: [brought.id, kept.id, replaced.id],
          activeScanId: kept.id,
        },
      ],
    ]);
    expect(storedScans(test.database)).toEqual([brought, kept, newer]);
    expect(test.state().library.history).toEqual([brought, kept, newer].map(summaryOf));
    // Only the active scan and this computer's newest stay held whole.
    expect(test.state().library.heldScans).toEqual([kept]);
  });
});

describe("the small values", () => {
  it("a note save writes that note and its time; settings, flags and the sync time their one value", async () => {
    const test = makeTestStore({ stored: { notes: { "vendor:other": "stays" } } });
    test.state().notes.openDialog("vendor", "vendor:acme", "Acme");
    test.state().notes.edit({ notes: "Serial in the e-mail" });
    await test.state().notes.save();
    expect(test.host.changeNotes.mock.calls).toEqual([
      [
        {
          put: { "vendor:acme": { ...emptyNote(), notes: "Serial in the e-mail" } },
          remove: [],
          noteUpdatedAt: { "vendor:acme": testTime },
        },
      ],
    ]);
    expect(test.database.contents().notes["vendor:other"]).toBe("stays");

    await test
      .state()
      .settings.save({ mode: "custom", includeFoldersText: "/opt/vst3", excludeFoldersText: "" });
    // The same settings again, as a second scan with them saves them: nothing more is written.
    await test
      .state()
      .settings.save({ mode: "custom", includeFoldersText: "/opt/vst3", excludeFoldersText: "" });
    await test.state().dialogs.dismissBackupPrompt();
    await test.state().dialogs.closeFirstScanScreen();
    expect(test.host.writeStoredValue.mock.calls).toEqual([
      [
        "rackward-scan-options",
        JSON.stringify({ mode: "custom", includeFoldersText: "/opt/vst3", excludeFoldersText: "" }),
      ],
      ["rackward-backup-prompt-dismissed", "true"],
      ["rackward-first-scan-education-dismissed", "true"],
    ]);
  });
});
