// Merging what the cloud holds into the local history and notes: scans by their change time (on a
// tie the local copy stays), notes by their change time (on a tie the cloud row wins), tombstones
// removing the local copy, and the history and active scan that a merge leaves.
import { scanFromRow } from "./cloud_rows";
import type { HistoryState } from "./local_state";
import { activeIdAfterMerge } from "./local_state";
import type { NotesMap, NoteTimes } from "./notes";
import { parseStoredNote } from "./notes";
import type { ScanRecord } from "./records";
import { isRecord, textOf } from "./values";

/** An ISO time as milliseconds since the epoch; an empty or unreadable time counts as the epoch. */
function instantOf(time: string | null | undefined): number {
  const milliseconds = time ? Date.parse(time) : Number.NaN;
  return Number.isNaN(milliseconds) ? 0 : milliseconds;
}

function changeTimeOf(scan: ScanRecord): number {
  return instantOf(scan.updatedAt || scan.scannedAt);
}

export interface ScanMergeOptions {
  /**
   * Ids of scans that were deleted here after the rows were asked for: a live row of one of them is
   * older than that deletion and must not bring the scan back.
   */
  deletedHere?: ReadonlySet<string>;
}

/**
 * The local scans with the downloaded rows laid over them, newest scan first. A tombstone removes
 * the local copy; a row replaces a local scan only when its change time is strictly later.
 */
export function mergeScans(
  local: readonly ScanRecord[],
  rows: readonly unknown[],
  options: ScanMergeOptions = {},
): ScanRecord[] {
  const merged = new Map<string, ScanRecord>();
  for (const scan of local) merged.set(scan.id, scan);
  for (const row of rows) {
    const scan = scanFromRow(row);
    if (scan.deletedAt) {
      merged.delete(scan.id);
      continue;
    }
    if (options.deletedHere?.has(scan.id)) continue;
    const held = merged.get(scan.id);
    if (!held || changeTimeOf(scan) > changeTimeOf(held)) merged.set(scan.id, scan);
  }
  // Array sort is stable, so scans scanned at the same moment keep their order in the map.
  return [...merged.values()].sort((a, b) => instantOf(b.scannedAt) - instantOf(a.scannedAt));
}

/** The notes map and the note-time map. */
export interface MergedNotes {
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
}

/**
 * The local notes with the downloaded rows laid over them. A row wins when the key has no local
 * time or the row's time is the same or later; a winning tombstone removes the note. `now` stands
 * in for a row without a time.
 */
export function mergeNotes(
  notes: NotesMap,
  noteUpdatedAt: NoteTimes,
  rows: readonly unknown[],
  now: string,
): MergedNotes {
  const mergedNotes: NotesMap = { ...notes };
  const mergedTimes: NoteTimes = { ...noteUpdatedAt };
  for (const row of rows) {
    if (!isRecord(row)) continue;
    const key = textOf(row.note_key);
    if (key === "") continue;
    const rowTime = textOf(row.updated_at) || now;
    const localTime = mergedTimes[key];
    if (localTime && instantOf(rowTime) < instantOf(localTime)) continue;
    if (row.deleted_at) delete mergedNotes[key];
    else mergedNotes[key] = parseStoredNote(textOf(row.note));
    mergedTimes[key] = rowTime;
  }
  return { notes: mergedNotes, noteUpdatedAt: mergedTimes };
}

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

/**
 * The history after a full sync's download, laid over the history as it is now: a scan that the
 * sync uploaded but that was deleted here since stays deleted, and the active scan stays active
 * while the merged history holds it.
 */
export function historyAfterDownload(
  uploaded: readonly ScanRecord[],
  current: HistoryState,
  rows: readonly unknown[],
): HistoryAfterMerge {
  const currentIds = new Set(current.history.map((scan) => scan.id));
  const deletedHere = new Set(uploaded.map((scan) => scan.id).filter((id) => !currentIds.has(id)));
  const merged = mergeScans(current.history, rows, { deletedHere });
  return historyAfterMerge(current.history, merged, [current.activeScanId]);
}
