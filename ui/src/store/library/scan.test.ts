import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scanPlugins } from "../host";
import type { Plugin } from "../library";
import { customScanFallbackNotice } from "./scan_actions";
import { makeTestStore, plugin, scan, storeWithHistory, testTime } from "./test_support";

// Every bridge wrapper becomes a mock function that each test sets up.
vi.mock("../host");

const scanMock = vi.mocked(scanPlugins);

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
  scanMock.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the scan workflow", () => {
  it("stores the settings, adds the scan at the head of the history with its time as id, and reports the count", async () => {
    const { store, storage } = makeTestStore();
    store.setState({
      machine: { name: "Studio Mac", platform: "macOS" },
      expandedGroups: { FabFilter: true },
    });
    scanMock.mockResolvedValue(twoFormats);
    const running = store
      .getState()
      .startScan({ mode: "custom", includeFoldersText: "/extra", excludeFoldersText: "" });
    expect(store.getState().scanning).toBe(true);
    expect(store.getState().status).toBe("Scanning plugin folders...");
    expect(JSON.parse(storage.getItem("rackward-scan-options") ?? "")).toEqual({
      mode: "custom",
      includeFoldersText: "/extra",
      excludeFoldersText: "",
    });
    await running;
    expect(scanMock).toHaveBeenCalledWith({ includePaths: ["/extra"], excludePaths: [] });
    const state = store.getState();
    expect(state.scanning).toBe(false);
    expect(state.status).toBe("Scan complete. 1 plugins found.");
    expect(state.history).toHaveLength(1);
    const made = state.history[0];
    expect(made?.id).toBe(testTime);
    expect(made?.scannedAt).toBe(testTime);
    expect(made?.machineName).toBe("Studio Mac");
    expect(made?.plugins[0]?.formats).toEqual(["VST3", "AU"]);
    expect(state.activeScanId).toBe(testTime);
    expect(state.expandedGroups).toEqual({});
    expect(storage.getItem("rackward-active-scan-id")).toBe(testTime);
  });

  it("cycles the progress texts every 1800 ms while scanning and returns to the first when done", async () => {
    const { store } = makeTestStore();
    let finish: (plugins: Plugin[]) => void = () => undefined;
    scanMock.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const running = store
      .getState()
      .startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    const seen: number[] = [];
    for (let step = 0; step < 6; step += 1) {
      await vi.advanceTimersByTimeAsync(1800);
      seen.push(store.getState().progressIndex);
    }
    expect(seen).toEqual([1, 2, 3, 4, 0, 1]);
    finish([]);
    await running;
    expect(store.getState().progressIndex).toBe(0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.getState().progressIndex).toBe(0);
  });

  it("opens the first-scan screen 450 ms after a first scan, and never after the screen was closed once", async () => {
    const { store, storage } = makeTestStore();
    scanMock.mockResolvedValue(twoFormats);
    await store.getState().startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(449);
    expect(store.getState().firstScanScreenOpen).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getState().firstScanScreenOpen).toBe(true);
    store.getState().closeFirstScanScreen();
    expect(storage.getItem("rackward-first-scan-education-dismissed")).toBe("true");

    store.getState().setScanNotice("");
    store.setState({ history: [] });
    await store.getState().startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().firstScanScreenOpen).toBe(false);
  });

  it("does not open the first-scan screen after a scan that found a history", async () => {
    const { store } = storeWithHistory([scan("2025-01-01T00:00:00.000Z", [])]);
    scanMock.mockResolvedValue([]);
    await store.getState().startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().firstScanScreenOpen).toBe(false);
    expect(store.getState().history).toHaveLength(2);
  });

  it.each([
    ["custom", customScanFallbackNotice],
    ["default", ""],
  ] as const)("retries without options when the backend refuses them (%s mode)", async (mode, notice) => {
    const { store, logged } = makeTestStore();
    store.getState().setScanNotice("old notice");
    scanMock.mockRejectedValueOnce("bad options").mockResolvedValueOnce(twoFormats);
    await store.getState().startScan({ mode, includeFoldersText: "/a", excludeFoldersText: "" });
    expect(scanMock).toHaveBeenCalledTimes(2);
    expect(scanMock.mock.calls[1]).toEqual([]);
    expect(store.getState().scanNotice).toBe(notice);
    expect(store.getState().status).toBe("Scan complete. 1 plugins found.");
    expect(logged).toContainEqual([
      "scan_plugins did not accept scan options, retrying default scan:",
      "bad options",
    ]);
  });

  it("leaves the history unchanged when the retry fails too", async () => {
    const earlier = scan("2025-01-01T00:00:00.000Z", [plugin({ name: "Kept" })]);
    const { store, logged } = storeWithHistory([earlier]);
    scanMock.mockRejectedValue("broken");
    await store.getState().startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(store.getState().status).toBe("Scan failed. Check Terminal for errors.");
    expect(store.getState().history).toEqual([earlier]);
    expect(store.getState().scanning).toBe(false);
    expect(logged).toContainEqual(["Scan failed:", "broken"]);
  });

  it("starts a default scan with emptied folder texts when Default scan is chosen after typing folders", async () => {
    const { store, storage } = makeTestStore();
    scanMock.mockResolvedValue([]);
    store.getState().openScanSettings();
    store.getState().editScanSettings({ mode: "custom", includeFoldersText: "/a", excludeFoldersText: "/b" });
    store.getState().editScanSettings({ ...store.getState().scanSettings, mode: "default" });
    await store.getState().confirmScanSettings();
    expect(scanMock).toHaveBeenCalledWith({ includePaths: [], excludePaths: [] });
    expect(store.getState().scanSettings).toEqual({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "",
    });
    expect(JSON.parse(storage.getItem("rackward-scan-options") ?? "")).toEqual({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "",
    });
  });

  it("keeps edits made before Cancel in memory without storing them", () => {
    const { store, storage } = makeTestStore();
    store.getState().openScanSettings();
    store.getState().editScanSettings({ mode: "custom", includeFoldersText: "/a", excludeFoldersText: "" });
    store.getState().closeScanSettings();
    expect(store.getState().scanSettingsOpen).toBe(false);
    expect(store.getState().scanSettings.includeFoldersText).toBe("/a");
    expect(storage.getItem("rackward-scan-options")).toBeNull();
  });
});

describe("choosing and deleting scans", () => {
  const older = scan("2025-01-01T00:00:00.000Z", [plugin({ name: "Old" })]);
  const newer = scan("2025-02-01T00:00:00.000Z", [plugin({ name: "New" })]);

  it("makes a chosen scan active and clears the groups, the search and the scan notice", () => {
    const { store, storage } = storeWithHistory([newer, older]);
    store.setState({ expandedGroups: { X: true }, searchText: "pro", scanNotice: "notice" });
    store.getState().chooseScan(older.id);
    expect(store.getState()).toMatchObject({
      activeScanId: older.id,
      expandedGroups: {},
      searchText: "",
      scanNotice: "",
    });
    expect(storage.getItem("rackward-active-scan-id")).toBe(older.id);
  });

  it("asks only when the active scan exists", () => {
    const { store } = storeWithHistory([newer]);
    store.setState({ activeScanId: "" });
    store.getState().requestScanDeletion();
    expect(store.getState().status).toBe("No scan selected to delete.");
    store.setState({ activeScanId: "gone" });
    store.getState().requestScanDeletion();
    expect(store.getState().status).toBe("Could not find the selected scan.");
    expect(store.getState().scanAwaitingDeletion).toBeNull();
    store.setState({ activeScanId: newer.id });
    store.getState().requestScanDeletion();
    expect(store.getState().scanAwaitingDeletion).toEqual(newer);
  });

  it("deletes the active scan, makes the first remaining scan active and says so in the machine card", () => {
    const { store, storage } = storeWithHistory([newer, older]);
    store.setState({ searchText: "x", expandedGroups: { A: true } });
    store.getState().requestScanDeletion();
    store.getState().confirmScanDeletion();
    const state = store.getState();
    expect(state.history).toEqual([older]);
    expect(state.activeScanId).toBe(older.id);
    expect(state.searchText).toBe("");
    expect(state.expandedGroups).toEqual({});
    expect(state.scanAwaitingDeletion).toBeNull();
    expect(state.scanNotice).toBe("Deleted selected scan from history.");
    expect(storage.getItem("rackward-active-scan-id")).toBe(older.id);
  });

  it("removes the active id key when the last scan is deleted", () => {
    const { store, storage } = storeWithHistory([older]);
    store.getState().requestScanDeletion();
    store.getState().confirmScanDeletion();
    expect(store.getState().history).toEqual([]);
    expect(store.getState().activeScanId).toBe("");
    expect(storage.getItem("rackward-active-scan-id")).toBeNull();
    expect(storage.getItem("rackward-scan-history")).toBe("[]");
  });
});
