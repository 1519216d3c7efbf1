// The history and active scan that a cloud merge leaves.
import { activeIdAfterMerge } from "./local_state";
import type { ScanRecord } from "./records";

/** The history and active id that a merge leaves; the history is empty when nothing changes. */
export interface HistoryAfterMerge {
  /** The new history, or null when history and active scan stay as they are. */
  history: ScanRecord[] | null;
  activeScanId: string;
}

/**
 * What a merge makes of the history: the merged scans, or the local scans when the merge would take
 * every one of them away; an empty result leaves the history alone. The active scan is the first
 * candidate the history holds, else its first scan.
 */
export function historyAfterMerge(
  local: readonly ScanRecord[],
  merged: readonly ScanRecord[],
  activeCandidates: readonly string[],
): HistoryAfterMerge {
  const history = local.length > 0 && merged.length === 0 ? [...local] : [...merged];
  if (history.length === 0) return { history: null, activeScanId: "" };
  return { history, activeScanId: activeIdAfterMerge(history, activeCandidates) };
}
