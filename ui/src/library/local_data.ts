// What the window keeps on this computer between runs, as the store asks for it: the history with
// its active scan, the notes, the last sync time, the scan settings, one-time flags and the plan
// cache. Every write reports a refusal instead of throwing, so the change stays in memory.
import type { LoadingState } from "./local_state";
import type { NoteSyncState } from "./note_sync_state";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord, ScanSettings } from "./records";
import type { ScanSyncState } from "./scan_sync_state";
import type { WriteOutcome } from "./storage";

/** The one-time flags: a prompt or screen that the user has put away for good. */
export type LocalFlag = "backupPromptDismissed" | "firstScanEducationDismissed";

export interface LocalData {
  /** The start-up load: everything at once but the notes, which follow once they are opened. */
  startLoading(): LoadingState;
  saveHistory(history: readonly ScanRecord[], activeScanId: string): WriteOutcome;
  saveActiveScanId(activeScanId: string): WriteOutcome;
  /** The notes and their times together, or neither; writes land in the order they were asked for. */
  saveNotes(notes: NotesMap, noteUpdatedAt: NoteTimes): Promise<WriteOutcome>;
  saveLastSyncAt(time: string): WriteOutcome;
  /**
   * The notes' cloud revisions and the notes changed here and on another computer that wait for the
   * user's choice (the other computer's notes opened). Kept sealed as the notes are.
   */
  loadNoteSyncState(): Promise<NoteSyncState>;
  /** Lands after every notes write asked for before it. */
  saveNoteSyncState(state: NoteSyncState): Promise<WriteOutcome>;
  /** The scans' cloud revisions, the deletions the cloud has not taken, and the scans waiting for a choice. */
  loadScanSyncState(): ScanSyncState;
  saveScanSyncState(state: ScanSyncState): WriteOutcome;
  saveScanSettings(settings: ScanSettings): WriteOutcome;
  isFlagSet(flag: LocalFlag): boolean;
  setFlag(flag: LocalFlag): WriteOutcome;
  /** The rebuild plan cached under a key, or undefined. */
  cachedPlan(key: string): unknown;
  saveCachedPlan(key: string, plan: unknown, cachedAt: string): WriteOutcome;
}
