import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Plugin } from "../../library/backend_records";
import { summaryOf } from "../../library/records";
import {
  activeScan,
  makeTestStore,
  plugin,
  scan,
  seed,
  storedScans,
  storeWithHistory,
  testTime,
} from "../test_support";
import { customScanFallbackNotice } from "./scan";

function found(name: string, format: string, path: string): Plugin {
  return {
    name,
    vendor: "FabFilter",
    vendor_domain: "fabfilter.com",
    reinstall_url: "",
    vendor_confidence: 0.9,
    vendor_sources: ["bundle id"],
    raw_vendor: "FabFilter",
    format,
    version: "3.1",
    path,
  };
}

const twoFormats = [
  found("Pro-Q 3", "VST3", "/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3"),
  found("Pro-Q 3", "AU", "/Library/Audio/Plug-Ins/Components/Pro-Q 3.component"),
];

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the scan workflow", () => {
  it("stores the settings, adds the scan at the head of the history with its time as id, and reports the count", async () => {
    const { store, database, host } = makeTestStore();
    seed(store, {
      library: { machine: { name: "Studio Mac", platform: "macOS" }, expandedGroups: { FabFilter: true } },
    });
    host.scanPlugins.mockResolvedValue(twoFormats);
    const running = store
      .getState()
      .library.startScan({ mode: "custom", includeFoldersText: "/extra", excludeFoldersText: "" });
    expect(store.getState().library.scanning).toBe(true);
    expect(store.getState().window.status).toBe("Scanning plugin folders...");
    await running;
    expect(JSON.parse(database.contents().values["rackward-scan-options"] ?? "")).toEqual({
      mode: "custom",
      includeFoldersText: "/extra",
      excludeFoldersText: "",
    });
    expect(host.scanPlugins).toHaveBeenCalledWith({ includePaths: ["/extra"], excludePaths: [] });
    const state = store.getState();
    expect(state.library.scanning).toBe(false);
    expect(state.window.status).toBe("Scan complete. 1 plugins found.");
    const made = activeScan(state);
    expect(made?.id).toBe(testTime);
    expect(made?.scannedAt).toBe(testTime);
    expect(made?.machineName).toBe("Studio Mac");
    expect(made?.plugins[0]?.formats).toEqual(["VST3", "AU"]);
    expect(state.library.history).toEqual(made ? [summaryOf(made)] : []);
    expect(state.library.activeScanId).toBe(testTime);
    expect(state.library.expandedGroups).toEqual({});
    expect(storedScans(database)).toEqual([made]);
    expect(database.contents().values["rackward-active-scan-id"]).toBe(testTime);
  });

  it("cycles the progress texts every 1800 ms while scanning and returns to the first when done", async () => {
    const { store, host } = makeTestStore();
    let finish: (plugins: Plugin[]) => void = () => undefined;
    host.scanPlugins.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const running = store
      .getState()
      .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    const seen: number[] = [];
    for (let step = 0; step < 6; step += 1) {
      await vi.advanceTimersByTimeAsync(1800);
      seen.push(store.getState().library.progressIndex);
    }
    expect(seen).toEqual([1, 2, 3, 4, 0, 1]);
    finish([]);
    await running;
    expect(store.getState().library.progressIndex).toBe(0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.getState().library.progressIndex).toBe(0);
  });

  it("opens the first-scan screen 450 ms after a first scan, and never after the screen was closed once", async () => {
    const { store, database, host } = makeTestStore();
    host.scanPlugins.mockResolvedValue(twoFormats);
    await store
      .getState()
      .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(449);
    expect(store.getState().dialogs.firstScanScreenOpen).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getState().dialogs.firstScanScreenOpen).toBe(true);
    await store.getState().dialogs.closeFirstScanScreen();
    expect(database.contents().values["rackward-first-scan-education-dismissed"]).toBe("true");

    seed(store, { library: { history: [], scanNotice: "" } });
    await store
      .getState()
      .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().dialogs.firstScanScreenOpen).toBe(false);
  });

  it("does not open the first-scan screen after a scan that found a history", async () => {
    const { store, host } = storeWithHistory([scan("2025-01-01T00:00:00.000Z", [])]);
    host.scanPlugins.mockResolvedValue([]);
    await store
      .getState()
      .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().dialogs.firstScanScreenOpen).toBe(false);
    expect(store.getState().library.history).toHaveLength(2);
  });

  it.each([
    ["custom", customScanFallbackNotice],
    ["default", ""],
  ] as const)("retries without options when the backend refuses them (%s mode)", async (mode, notice) => {
    const { store, logged, host } = makeTestStore();
    seed(store, { library: { scanNotice: "old notice" } });
    host.scanPlugins.mockRejectedValueOnce("bad options").mockResolvedValueOnce(twoFormats);
    await store.getState().library.startScan({ mode, includeFoldersText: "/a", excludeFoldersText: "" });
    expect(host.scanPlugins).toHaveBeenCalledTimes(2);
    expect(host.scanPlugins.mock.calls[1]).toEqual([]);
    expect(store.getState().library.scanNotice).toBe(notice);
    expect(store.getState().window.status).toBe("Scan complete. 1 plugins found.");
    expect(logged).toContainEqual([
      "scan_plugins did not accept scan options, retrying default scan:",
      "bad options",
    ]);
  });

  it("leaves the history unchanged when the retry fails too", async () => {
    const earlier = scan("2025-01-01T00:00:00.000Z", [plugin({ name: "Kept" })]);
    const { store, logged, host, database } = storeWithHistory([earlier]);
    host.scanPlugins.mockRejectedValue("broken");
    await store
      .getState()
      .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(store.getState().window.status).toBe("Scan failed. Check Terminal for errors.");
    expect(store.getState().library.history).toEqual([summaryOf(earlier)]);
    expect(storedScans(database)).toEqual([earlier]);
    expect(store.getState().library.scanning).toBe(false);
    expect(logged).toContainEqual(["Scan failed:", "broken"]);
  });

  it("starts a default scan with emptied folder texts when Default scan is chosen after typing folders", async () => {
    const { store, database, host } = makeTestStore();
    host.scanPlugins.mockResolvedValue([]);
    store.getState().dialogs.openScanSettings();
    store.getState().settings.edit({ mode: "custom", includeFoldersText: "/a", excludeFoldersText: "/b" });
    store.getState().settings.edit({ ...store.getState().settings.scanSettings, mode: "default" });
    await store.getState().dialogs.confirmScanSettings();
    expect(host.scanPlugins).toHaveBeenCalledWith({ includePaths: [], excludePaths: [] });
    expect(store.getState().settings.scanSettings).toEqual({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "",
    });
    expect(JSON.parse(database.contents().values["rackward-scan-options"] ?? "")).toEqual({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "",
    });
  });

  it("keeps edits made before Cancel in memory without storing them", () => {
    const { store, host } = makeTestStore();
    store.getState().dialogs.openScanSettings();
    store.getState().settings.edit({ mode: "custom", includeFoldersText: "/a", excludeFoldersText: "" });
    store.getState().dialogs.closeScanSettings();
    expect(store.getState().dialogs.scanSettingsOpen).toBe(false);
    expect(store.getState().settings.scanSettings.includeFoldersText).toBe("/a");
    expect(host.writeStoredValue).not.toHaveBeenCalled();
  });
});

describe("choosing and deleting scans", () => {
  const older = scan("2025-01-01T00:00:00.000Z", [plugin({ name: "Old" })]);
  const newer = scan("2025-02-01T00:00:00.000Z", [plugin({ name: "New" })]);

  it("makes a chosen scan active and clears the groups, the search and the scan notice", async () => {
    const { store, database } = storeWithHistory([newer, older]);
    seed(store, { library: { expandedGroups: { X: true }, searchText: "pro", scanNotice: "notice" } });
    await store.getState().library.chooseScan(older.id);
    expect(store.getState().library).toMatchObject({
      activeScanId: older.id,
      expandedGroups: {},
      searchText: "",
      scanNotice: "",
    });
    expect(database.contents().values["rackward-active-scan-id"]).toBe(older.id);
  });

  it("asks only when the active scan exists", () => {
    const { store } = storeWithHistory([newer]);
    seed(store, { library: { activeScanId: "" } });
    store.getState().dialogs.requestScanDeletion();
    expect(store.getState().window.status).toBe("No scan selected to delete.");
    seed(store, { library: { activeScanId: "gone" } });
    store.getState().dialogs.requestScanDeletion();
    expect(store.getState().window.status).toBe("Could not find the selected scan.");
    expect(store.getState().dialogs.scanAwaitingDeletion).toBeNull();
    seed(store, { library: { activeScanId: newer.id } });
    store.getState().dialogs.requestScanDeletion();
    expect(store.getState().dialogs.scanAwaitingDeletion).toEqual(summaryOf(newer));
  });

  it("deletes the active scan, makes the first remaining scan active and says so in the machine card", async () => {
    const { store, database } = storeWithHistory([newer, older]);
    seed(store, { library: { searchText: "x", expandedGroups: { A: true } } });
    store.getState().dialogs.requestScanDeletion();
    await store.getState().dialogs.confirmScanDeletion();
    const state = store.getState();
    expect(state.library.history).toEqual([summaryOf(older)]);
    expect(state.library.activeScanId).toBe(older.id);
    expect(state.library.searchText).toBe("");
    expect(state.library.expandedGroups).toEqual({});
    expect(state.dialogs.scanAwaitingDeletion).toBeNull();
    expect(state.library.scanNotice).toBe("Deleted selected scan from history.");
    expect(storedScans(database)).toEqual([older]);
    expect(database.contents().values["rackward-active-scan-id"]).toBe(older.id);
  });

  it("removes the active id when the last scan is deleted", async () => {
    const { store, database } = storeWithHistory([older]);
    store.getState().dialogs.requestScanDeletion();
    await store.getState().dialogs.confirmScanDeletion();
    expect(store.getState().library.history).toEqual([]);
    expect(store.getState().library.activeScanId).toBe("");
    expect(database.contents().values["rackward-active-scan-id"]).toBeUndefined();
    expect(storedScans(database)).toEqual([]);
  });
});
