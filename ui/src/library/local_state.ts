// The rules of the history and notes that hold wherever they are kept: the 50-scan cut when a scan
// is added, the scan that becomes active after a deletion or a cloud merge, and the scan that the
// legacy single inventory migrates into. Pure: the caller holds the state and stores the changes.
import { currentIsoTime, newId } from "./clock";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord } from "./records";
import { normalizeLibraryPlugin, normalizeScan } from "./records";
import { isRecord } from "./values";

/** The most scans that adding a scan keeps. */
export const historyLimit = 50;

/** The history (newest first) and the active scan's id (empty when none). */
export interface HistoryState {
  history: ScanRecord[];
  activeScanId: string;
}

/** The notes map and the note-time map. */
export interface NotesState {
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
}

/**
 * A new scan at the head of the history, cut to 50 scans; the new scan becomes active. The
 * history may hold whole scans or their summaries.
 */
export function withScanAdded<Scan extends { id: string }>(
  history: readonly Scan[],
  scan: Scan,
): { history: Scan[]; activeScanId: string } {
  return { history: [scan, ...history].slice(0, historyLimit), activeScanId: scan.id };
}

/** The history without one scan; the first remaining scan becomes active, or none. */
export function withScanRemoved<Scan extends { id: string }>(
  history: readonly Scan[],
  scanId: string,
): { history: Scan[]; activeScanId: string } {
  const next = history.filter((scan) => scan.id !== scanId);
  return { history: next, activeScanId: next[0]?.id ?? "" };
}

/**
 * The active id after a cloud merge: the first non-empty of the candidates (the id the sync's caller
 * names, the stored id, the current id) when the merged history holds it, else the first merged scan.
 */
export function activeIdAfterMerge(merged: readonly { id: string }[], candidates: readonly string[]): string {
  const wanted = candidates.find((id) => id !== "");
  if (wanted !== undefined && merged.some((scan) => scan.id === wanted)) return wanted;
  return merged[0]?.id ?? "";
}

/** The scan that a legacy single-inventory list migrates into, or undefined for an empty list. */
export function migratedScan(value: unknown): ScanRecord | undefined {
  if (!Array.isArray(value)) return undefined;
  const plugins = value.filter(isRecord).map(normalizeLibraryPlugin);
  const first = plugins[0];
  if (!first) return undefined;
  return normalizeScan({
    id: newId(),
    machineName: first.machineName,
    platform: first.platform,
    scannedAt: first.lastScannedAt || currentIsoTime(),
    plugins,
  });
}
