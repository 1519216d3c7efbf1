// What the window keeps on this computer between runs, as the store asks for it: the history with
// its active scan, the notes, the last sync time, the scan settings, one-time flags and the plan
// cache. Every write names only what changed (one scan, one note, one value) and answers with its
// outcome instead of throwing, so that a refused change stays in memory and the window says so.
// Reads reject with the reason when the data cannot be read.
//
// At start the window opens the data (which carries the earlier version's local storage over once),
// reads the active scan with the summaries of the others, and loads other scans whole only when it
// needs them (readScans); a cloud sync reads the whole history for its own duration (readHistory).
import type { ScanHistoryChange } from "./local_database";
import type { OpenedNotes } from "./note_protection";
import type { NoteSyncState } from "./note_sync_state";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord, ScanSettings, ScanSummary } from "./records";
import type { ScanSyncState } from "./scan_sync_state";
import type { WriteOutcome } from "./write_outcome";

/** The one-time flags: a prompt or screen that the user has put away for good. */
export type LocalFlag = "backupPromptDismissed" | "firstScanEducationDismissed";

export type { WriteOutcome } from "./write_outcome";
export { writeSucceeded } from "./write_outcome";

/**
 * One change of the stored history: the scans written whole (a held one is replaced in its place, a
 * new one goes to the head), the ids removed, the new order of every scan when it changes, and the
 * new active id (empty: none) when it changes.
 */
export type HistoryChange = ScanHistoryChange;

/** Notes written or removed key by key, with the times of the keys that changed. */
export interface NotesChange {
  /** Notes in their plain form; they are sealed on the way. */
  put: NotesMap;
  remove: readonly string[];
  noteUpdatedAt: NoteTimes;
}

/** How the data opened at start. */
export type LocalDataOpening =
  /** `notices`: what the window should say, such as a damaged file set aside or a failed carry-over. */
  | { ok: true; notices: string[] }
  /** The data cannot be used (damaged and not set aside, newer version, folder not writable). */
  | { ok: false; failure: string };

/** The active scan to show first: its id (empty when none) and the scan whole. */
export interface ActiveScanRead {
  activeScanId: string;
  scan: ScanRecord | undefined;
}

/** The small values read at start. */
export interface StartValues {
  scanSettings: ScanSettings;
  lastSyncAt: string;
  backupPromptDismissed: boolean;
}

/**
 * The notes read at start: opened where they open, with every note's time, and how the sealing of
 * entries that an earlier version stored in the clear went.
 */
export interface LoadedNotes extends OpenedNotes {
  noteUpdatedAt: NoteTimes;
  sealedAgain: WriteOutcome;
}

export interface LocalData {
  /** Opens the data and, the first time, carries over what the earlier version kept. */
  open(): Promise<LocalDataOpening>;
  readActiveScan(): Promise<ActiveScanRead>;
  /** Every scan of the history, newest first, without its plug-ins. */
  readScanSummaries(): Promise<ScanSummary[]>;
  /** The scans with these ids, whole; an id the history does not hold is left out. */
  readScans(ids: readonly string[]): Promise<ScanRecord[]>;
  /** The whole history, every scan with its plug-ins, newest first. */
  readHistory(): Promise<ScanRecord[]>;
  readStartValues(): Promise<StartValues>;
  readNotes(): Promise<LoadedNotes>;
  isFlagSet(flag: LocalFlag): Promise<boolean>;
  /** The rebuild plan cached under a key, or undefined. */
  cachedPlan(key: string): Promise<unknown>;

  changeHistory(change: HistoryChange): Promise<WriteOutcome>;
  /** Writes land in the order they were asked for. */
  changeNotes(change: NotesChange): Promise<WriteOutcome>;
  saveLastSyncAt(time: string): Promise<WriteOutcome>;
  /**
   * The notes' cloud revisions and the notes changed here and on another computer that wait for the
   * user's choice (the other computer's notes opened). Kept sealed as the notes are.
   */
  readNoteSyncState(): Promise<NoteSyncState>;
  /** Lands after every notes write asked for before it. */
  saveNoteSyncState(state: NoteSyncState): Promise<WriteOutcome>;
  /** The scans' cloud revisions, the deletions the cloud has not taken, and the scans waiting for a choice. */
  readScanSyncState(): Promise<ScanSyncState>;
  saveScanSyncState(state: ScanSyncState): Promise<WriteOutcome>;
  saveScanSettings(settings: ScanSettings): Promise<WriteOutcome>;
  setFlag(flag: LocalFlag): Promise<WriteOutcome>;
  /** Only plans that are objects (lists count) are kept; other answers are passed over. */
  saveCachedPlan(key: string, plan: unknown, cachedAt: string): Promise<WriteOutcome>;
}
