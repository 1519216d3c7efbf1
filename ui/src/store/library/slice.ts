// The library and its scans: the history and the active scan, the view's search and groups,
// revealing files, vendor edits and plug-ins moved to the Trash. The scan itself is in scan.ts, the
// check of which paths exist here in path_check.ts; it runs whenever the active scan changes.
import { focusAfterRemoval, focusOnVendorOf } from "../../library/focus_request";
import { activeScanOf } from "../../library/library_view";
import type { HistoryState } from "../../library/local_state";
import { withScanRemoved } from "../../library/local_state";
import { pluginKey } from "../../library/names";
import type { LibraryPlugin, ScanRecord } from "../../library/records";
import { normalizeLibraryPlugin, normalizeScan } from "../../library/records";
import { vendorBeforeEdits } from "../../library/vendors";
import type { SliceContext } from "../app_state";
import { pathCheckActions } from "./path_check";
import { scanActions } from "./scan";
import type { LibraryFields, LibrarySlice, VendorChange } from "./state";
import { initialLibrary } from "./state";

function changedPlugin(plugin: LibraryPlugin, change: VendorChange, typedVendor: string): LibraryPlugin {
  if (change === "save") {
    return normalizeLibraryPlugin({
      ...plugin,
      vendor: typedVendor,
      manualVendor: typedVendor,
      originalVendor: plugin.originalVendor || plugin.vendor,
    });
  }
  return normalizeLibraryPlugin({
    ...plugin,
    vendor: vendorBeforeEdits(plugin),
    manualVendor: "",
  });
}

export function librarySlice(context: SliceContext<LibraryFields>): LibrarySlice {
  const { set, get, env } = context;
  const library = () => get().library;
  const pathChecks = pathCheckActions(context);
  const shownScan = () => activeScanOf(library().history, library().activeScanId);

  /**
   * Checks the paths again when the scan shown is another one than `before`, or has other plug-ins
   * (a new scan, a choice in the history, a deletion, a move to the Trash, a sync).
   */
  function checkIfShownScanChanged(before: ScanRecord | undefined) {
    const after = shownScan();
    if (after && (after.id !== before?.id || after.plugins !== before.plugins))
      pathChecks.checkExistingPaths();
  }

  /** Holds a history without storing it, as the one read at start. */
  function holdHistory(state: HistoryState) {
    const before = shownScan();
    set(state);
    checkIfShownScanChanged(before);
  }

  /** Holds a history and stores it; a refused write is reported, the change stays in memory. */
  function keepHistory(state: HistoryState) {
    holdHistory(state);
    get().window.reportWrite(env.data.saveHistory(state.history, state.activeScanId));
  }

  return {
    ...initialLibrary,
    ...scanActions(context, keepHistory),
    ...pathChecks,
    restore: holdHistory,

    async loadMachineIdentity() {
      try {
        set({ machine: await env.host.getMachineIdentity() });
      } catch (error) {
        env.logger.error("Machine identity unavailable:", error);
      }
    },

    chooseScan(scanId) {
      if (!library().history.some((scan) => scan.id === scanId)) return;
      const before = shownScan();
      set({ activeScanId: scanId, expandedGroups: {}, searchText: "", scanNotice: "" });
      checkIfShownScanChanged(before);
      get().window.reportWrite(env.data.saveActiveScanId(scanId));
    },

    deleteScan(scanId) {
      set({ expandedGroups: {}, searchText: "" });
      keepHistory(withScanRemoved(library().history, scanId));
      get().account.deleteScanInCloud(scanId);
      set({ scanNotice: "Deleted selected scan from history." });
      get().window.requestFocus({ target: "scan-history" });
    },

    setSearchText: (searchText) => set({ searchText }),
    toggleGroup(name) {
      const expandedGroups = { ...library().expandedGroups };
      if (expandedGroups[name]) delete expandedGroups[name];
      else expandedGroups[name] = true;
      set({ expandedGroups });
    },

    async revealPath(rawPath) {
      const say = get().window.say;
      const path = rawPath.trim();
      if (!path) {
        say("No file location is saved.");
        return;
      }
      if (!path.includes("/") && !path.includes("\\")) {
        say("Only the filename was saved. A full file path is needed to show this file.");
        return;
      }
      try {
        await env.host.revealInFinder(path);
        say("Opening file location...");
      } catch (error) {
        env.logger.error("Could not reveal file location:", error);
        say("Could not reveal that file location. Make sure the file still exists on this computer.");
      }
    },

    changeVendor(pluginId, change, typedVendor) {
      const { history, activeScanId } = library();
      const scan = activeScanOf(history, activeScanId);
      if (!scan) return;
      let changed: LibraryPlugin | undefined;
      const changedScan = normalizeScan({
        ...scan,
        updatedAt: env.now().toISOString(),
        plugins: scan.plugins.map((plugin) => {
          if (pluginKey(plugin) !== pluginId) return plugin;
          changed = changedPlugin(plugin, change, typedVendor);
          return changed;
        }),
      });
      set({ expandedGroups: {} });
      get().window.say(change === "save" ? "Vendor name updated." : "Vendor name reset.");
      get().window.requestFocus(changed ? focusOnVendorOf(changed) : { target: "library" });
      keepHistory({
        history: history.map((entry) => (entry.id === scan.id ? changedScan : entry)),
        activeScanId,
      });
      get().account.requestFullSync(change === "save" ? "vendor-edit" : "vendor-reset");
    },

    removeTrashed(plugin) {
      const { history, activeScanId, searchText } = library();
      const scan = activeScanOf(history, activeScanId);
      if (!scan) return;
      get().window.requestFocus(focusAfterRemoval(scan.plugins, searchText, plugin));
      const trimmed = { ...scan, plugins: scan.plugins.filter((entry) => entry.name !== plugin.name) };
      keepHistory({
        history: history.map((entry) => (entry.id === scan.id ? trimmed : entry)),
        activeScanId,
      });
    },

    applySyncedHistory: keepHistory,
  };
}
