// What the cloud operations need from the window around them: the backend client, the window's
// local data (held in memory, written to local storage), the status line, the clock and the log.
import type { NotesMap, NoteTimes, ScanRecord } from "../library";
import type { CloudClient, CloudSession } from "./cloud_client";

export interface LocalData {
  /** The signed-in session that the window holds, or none: the one signed-in state. */
  session(): CloudSession | null;
  history(): ScanRecord[];
  activeScanId(): string;
  /** The active id as local storage holds it. */
  storedActiveScanId(): string;
  notes(): NotesMap;
  noteUpdatedAt(): NoteTimes;
  /** Holds and stores a new history with its active scan. */
  writeHistory(history: ScanRecord[], activeScanId: string): void;
  /** Holds and stores new notes with their times. */
  writeNotes(notes: NotesMap, noteUpdatedAt: NoteTimes): void | Promise<void>;
  /** Holds and stores the time of the last successful cloud operation. */
  writeLastSyncAt(time: string): void;
  setSyncStatus(text: string): void;
}

/** Log lines carry counts, ids, keys, the source and error messages only. */
export interface SyncLogger {
  log(label: string, detail?: unknown): void;
  warn(label: string, detail?: unknown): void;
  error(label: string, detail?: unknown): void;
}

export interface SyncContext {
  client: CloudClient;
  local: LocalData;
  logger: SyncLogger;
  /** The current time as an ISO text. */
  now(): string;
}
