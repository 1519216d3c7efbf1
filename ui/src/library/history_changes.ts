// What each change of the history leaves in the window and writes to the local data. The window
// holds the summary of every scan and only a few scans whole (the active one, and the newest of
// this computer, which the installed test compares with); a change writes only the scans it touches.
import type { ThisComputer } from "./installed";
import { latestLocalScan } from "./installed";
import type { HistoryChange } from "./local_data";
import type { HistoryState } from "./local_state";
import { withScanAdded, withScanRemoved } from "./local_state";
import type { ScanRecord, ScanSummary } from "./records";
import { summaryOf } from "./records";

/** What the window holds after a change, and the change to write. */
export interface HistoryStep {
  history: ScanSummary[];
  activeScanId: string;
  change: HistoryChange;
}

/**
 * A new scan at the head, the history cut to 50 scans, the new scan active: the scan is written
 * with the active id, and the scans cut are removed.
 */
export function scanAdded(history: readonly ScanSummary[], scan: ScanRecord): HistoryStep {
  const added = withScanAdded(history, summaryOf(scan));
  const kept = new Set(added.history.map((entry) => entry.id));
  const cut = history.filter((entry) => !kept.has(entry.id)).map((entry) => entry.id);
  return { ...added, change: { put: [scan], remove: cut, activeScanId: scan.id } };
}

/** A scan deleted: it is removed and the first remaining scan, or none, becomes active. */
export function scanDeleted(history: readonly ScanSummary[], scanId: string): HistoryStep {
  const removed = withScanRemoved(history, scanId);
  return { ...removed, change: { put: [], remove: [scanId], activeScanId: removed.activeScanId } };
}

/** A scan changed in its place (a vendor edit, plug-ins moved to the Trash): that scan is written. */
export function scanReplaced(history: readonly ScanSummary[], activeScanId: string, scan: ScanRecord) {
  const step: HistoryStep = {
    history: history.map((entry) => (entry.id === scan.id ? summaryOf(scan) : entry)),
    activeScanId,
    change: { put: [scan], remove: [] },
  };
  return step;
}

/** A scan chosen in the history list: only the active id is written. */
export function scanChosen(scanId: string): HistoryChange {
  return { put: [], remove: [], activeScanId: scanId };
}

/**
 * What a cloud merge writes, from the whole history before it and the history it leaves: the scans
 * that are new or that the cloud's copy replaced (a scan the merge left as it was is the same
 * object), the scans gone, the new order and the active id.
 */
export function mergedHistoryChange(before: readonly ScanRecord[], after: HistoryState): HistoryChange {
  const held = new Map(before.map((scan) => [scan.id, scan]));
  const kept = new Set(after.history.map((scan) => scan.id));
  return {
    put: after.history.filter((scan) => held.get(scan.id) !== scan),
    remove: before.filter((scan) => !kept.has(scan.id)).map((scan) => scan.id),
    order: after.history.map((scan) => scan.id),
    activeScanId: after.activeScanId,
  };
}

/**
 * The ids of the scans the window holds whole: the active scan, and the newest scan of this
 * computer, which the installed test compares every plug-in with.
 */
export function scansToHold(
  history: readonly ScanSummary[],
  activeScanId: string,
  computer: ThisComputer,
): string[] {
  const ids = activeScanId === "" ? [] : [activeScanId];
  const reference = latestLocalScan(history, computer);
  if (reference && reference.id !== activeScanId) ids.push(reference.id);
  return ids;
}

/**
 * The whole history as the window has it: the scans of its summaries in their order, each the copy
 * the window holds whole, else the stored one. A scan whose stored copy is missing is left out.
 */
export function historyAtHand(
  history: readonly ScanSummary[],
  held: readonly ScanRecord[],
  stored: readonly ScanRecord[],
): ScanRecord[] {
  const heldById = new Map(held.map((scan) => [scan.id, scan]));
  const storedById = new Map(stored.map((scan) => [scan.id, scan]));
  return history.flatMap((summary) => {
    const scan = heldById.get(summary.id) ?? storedById.get(summary.id);
    return scan ? [scan] : [];
  });
}
