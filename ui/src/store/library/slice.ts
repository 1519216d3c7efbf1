// The library and its scans: the history and the active scan, the view's search and groups,
// revealing files, vendor edits and plug-ins moved to the Trash. The scan itself is in scan.ts, the
// check of which paths exist here in path_check.ts; it runs whenever the active scan changes.
import { focusAfterRemoval, focusOnVendorOf } from "../../library/focus_request";
import {
  type HistoryStep,
  historyAtHand,
  mergedHistoryChange,
  scanChosen,
  scanDeleted,
  scanReplaced,
  scansToHold,
} from "../../library/history_changes";
import { thisComputerOf } from "../../library/installed";
import { activeScanOf } from "../../library/library_view";
import type { HistoryChange, WriteOutcome } from "../../library/local_data";
import { pluginKey } from "../../library/names";
import type { LibraryPlugin, ScanRecord } from "../../library/records";
import { normalizeLibraryPlugin, normalizeScan, summaryOf } from "../../library/records";
import { isRecord } from "../../library/values";
import { vendorBeforeEdits } from "../../library/vendors";
import type { SliceContext } from "../app_state";
import { pathCheckActions } from "./path_check";
import { scanActions } from "./scan";
import type { LibraryFields, LibrarySlice, VendorChange, WriteTiming } from "./state";
import { initialLibrary } from "./state";

/** How long a write held back for the paint waits at most, for a window that draws nothing (hidden). */
const longestWaitForPaint = 200;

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

/** The held scans with these replaced or added, each id once. */
function withHeld(held: readonly ScanRecord[], scans: readonly ScanRecord[]): ScanRecord[] {
  const ids = new Set(scans.map((scan) => scan.id));
  return [...scans, ...held.filter((scan) => !ids.has(scan.id))];
}

export function librarySlice(sliceContext: SliceContext<LibraryFields>): LibrarySlice {
  const { get, env } = sliceContext;
  const library = () => get().library;
  const shownScan = () => activeScanOf(library().heldScans, library().activeScanId);

  /**
   * Changes the library's fields, and checks the paths again when the scan shown becomes another
   * one or gets other plug-ins (a new scan, a choice in the history, a deletion, a move to the
   * Trash, a sync, a scan read whole at start).
   */
  function set(changes: Partial<LibraryFields>) {
    if (setShown(changes)) pathChecks.checkExistingPaths();
  }

  /** Changes the library's fields; answers whether the scan shown became another or changed. */
  function setShown(changes: Partial<LibraryFields>): boolean {
    const before = shownScan();
    sliceContext.set(changes);
    const after = shownScan();
    return after !== undefined && (after.id !== before?.id || after.plugins !== before.plugins);
  }
  const context: SliceContext<LibraryFields> = { ...sliceContext, set };
  const pathChecks = pathCheckActions(context);
  // The latest choice of a scan: a scan read whole after a later choice is not shown.
  let choice = 0;

  const report = (write: WriteOutcome) => get().window.reportWrite(write);

  // The write held back until the window has drawn its change, if any; later writes follow it.
  let heldBack: Promise<void> | null = null;

  /** Resolves once the window has drawn what was just set, or after a while when it draws nothing. */
  function afterPaint(): Promise<void> {
    return Promise.race([
      env.afterTwoFrames(),
      new Promise<void>((resolve) => env.setTimeout(resolve, longestWaitForPaint)),
    ]);
  }

  /**
   * Writes a change of the history; a refused one is reported, the change stays in memory. Writes
   * reach the local data in the order asked for, also behind one held back until after the paint.
   */
  async function write(change: HistoryChange, timing: WriteTiming = "now"): Promise<boolean> {
    if (timing === "now" && heldBack === null) return report(await env.data.changeHistory(change));
    const before = heldBack;
    let posted = () => {};
    const posting = new Promise<void>((resolve) => {
      posted = resolve;
    });
    heldBack = posting;
    await before;
    if (timing === "after-paint") await afterPaint();
    const written = env.data.changeHistory(change);
    posted();
    if (heldBack === posting) heldBack = null;
    return report(await written);
  }

  /** The scans the view needs whole, and the scans here that wait for a choice against the cloud's. */
  function neededIds(): string[] {
    const { history, activeScanId, machine } = library();
    const needed = scansToHold(history, activeScanId, thisComputerOf(machine));
    const { conflicts } = get().account.scanSync;
    for (const scan of history) if (scan.id in conflicts && !needed.includes(scan.id)) needed.push(scan.id);
    return needed;
  }

  /** Lets go of the scans no longer needed whole, and reads those needed but not held. */
  async function holdNeededScans() {
    const needed = new Set(neededIds());
    const held = library().heldScans;
    if (held.some((scan) => !needed.has(scan.id)))
      set({ heldScans: held.filter((scan) => needed.has(scan.id)) });
    const missing = [...needed].filter((id) => !held.some((scan) => scan.id === id));
    if (missing.length === 0) return;
    let read: ScanRecord[];
    try {
      read = await env.data.readScans(missing);
    } catch (error) {
      env.logger.error("Could not read scans:", error);
      get().window.say(`Could not read a scan of the history. ${String(error)}`);
      return;
    }
    // The copies held meanwhile are the newer ones.
    const stillNeeded = new Set(neededIds());
    const now = library().heldScans;
    const arrived = read.filter(
      (scan) => stillNeeded.has(scan.id) && !now.some((held) => held.id === scan.id),
    );
    if (arrived.length > 0) set({ heldScans: [...now, ...arrived] });
  }

  /** Holds the summaries and active id of a step, with `scans` held whole, and writes its change. */
  function apply(
    step: HistoryStep,
    scans: readonly ScanRecord[] = [],
    timing: WriteTiming = "now",
  ): Promise<boolean> {
    const changes = {
      history: step.history,
      activeScanId: step.activeScanId,
      heldScans: withHeld(library().heldScans, scans),
    };
    if (timing === "now") set(changes);
    const shownChanged = timing === "after-paint" && setShown(changes);
    // Written first, so that a scan read whole next is read as the change leaves it.
    const written = write(step.change, timing);
    // A change held back for the paint has its paths checked once it is written, not before.
    if (shownChanged) void heldBack?.then(() => pathChecks.checkExistingPaths());
    void holdNeededScans();
    return written;
  }

  /** Writes a changed version of the active scan, held in its place. */
  function replaceActive(scan: ScanRecord) {
    const { history, activeScanId } = library();
    return apply(scanReplaced(history, activeScanId, scan), [scan]);
  }

  async function wholeHistory(): Promise<ScanRecord[]> {
    const stored = await env.data.readHistory();
    const { history, heldScans } = library();
    return historyAtHand(history, heldScans, stored);
  }

  return {
    ...initialLibrary,
    ...scanActions(context, apply),
    ...pathChecks,
    async restore({ history, activeScanId, activeScan }) {
      // The scan the installed test compares with is read before anything shows, so that the first
      // view already counts what is missing here.
      const held = activeScan ? [activeScan] : [];
      const missing = scansToHold(history, activeScanId, thisComputerOf(library().machine)).filter(
        (id) => !held.some((scan) => scan.id === id),
      );
      if (missing.length > 0) {
        try {
          held.push(...(await env.data.readScans(missing)));
        } catch (error) {
          env.logger.error("Could not read scans:", error);
        }
      }
      set({ history, activeScanId, heldScans: held, historyLoaded: true });
      await holdNeededScans();
    },

    async loadMachineIdentity() {
      try {
        const machine = await env.host.getMachineIdentity();
        if (!isRecord(machine)) throw new Error("the machine identity is not an object");
        set({ machine });
      } catch (error) {
        env.logger.error("Machine identity unavailable:", error);
        return;
      }
      await holdNeededScans();
    },

    async chooseScan(scanId) {
      if (!library().history.some((scan) => scan.id === scanId)) return;
      const chosen = ++choice;
      let scan = library().heldScans.find((held) => held.id === scanId);
      if (!scan) {
        try {
          [scan] = await env.data.readScans([scanId]);
        } catch (error) {
          env.logger.error("Could not read the chosen scan:", error);
          get().window.say(`Could not read the chosen scan. ${String(error)}`);
          return;
        }
        if (chosen !== choice || !library().history.some((entry) => entry.id === scanId)) return;
        if (!scan) {
          get().window.say("Could not find the selected scan.");
          return;
        }
      }
      set({
        activeScanId: scanId,
        heldScans: withHeld(library().heldScans, [scan]),
        expandedGroups: {},
        searchText: "",
        scanNotice: "",
      });
      void holdNeededScans();
      await write(scanChosen(scanId));
    },

    async deleteScan(scanId) {
      set({ expandedGroups: {}, searchText: "" });
      const written = apply(scanDeleted(library().history, scanId));
      get().account.deleteScanInCloud(scanId);
      get().window.requestFocus({ target: "scan-history" });
      // Said once stored, so that a window closed right after it never brings the scan back.
      if (await written) set({ scanNotice: "Deleted selected scan from history." });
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

    async changeVendor(pluginId, change, typedVendor) {
      const { heldScans, activeScanId } = library();
      const scan = activeScanOf(heldScans, activeScanId);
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
      const written = replaceActive(changedScan);
      get().account.requestFullSync(change === "save" ? "vendor-edit" : "vendor-reset");
      await written;
    },

    async removeTrashed(plugin) {
      const { heldScans, activeScanId, searchText } = library();
      const scan = activeScanOf(heldScans, activeScanId);
      if (!scan) return;
      get().window.requestFocus(focusAfterRemoval(scan.plugins, searchText, plugin));
      await replaceActive({ ...scan, plugins: scan.plugins.filter((entry) => entry.name !== plugin.name) });
    },

    wholeHistory,
    holdNeededScans,

    async applySyncedHistory(merge) {
      const before = await wholeHistory();
      const after = merge({ history: before, activeScanId: library().activeScanId });
      if (!after.history) return;
      const merged = { history: after.history, activeScanId: after.activeScanId };
      const change = mergedHistoryChange(before, merged);
      // The scans held whole stay held: the cloud's copy where it replaced one, else the copy here.
      const replaced = new Map(change.put.map((scan) => [scan.id, scan]));
      const mergedById = new Map(merged.history.map((scan) => [scan.id, scan]));
      set({ history: merged.history.map(summaryOf), activeScanId: merged.activeScanId });
      const held = neededIds().flatMap((id) => {
        const scan =
          replaced.get(id) ?? library().heldScans.find((entry) => entry.id === id) ?? mergedById.get(id);
        return scan ? [scan] : [];
      });
      set({ heldScans: held });
      await write(change);
    },
  };
}
