// The application's local database as the page reaches it: one call per command of the native
// side, in its records. The window's native side answers them (host.ts); a page without one, and
// the tests, use the database kept in memory (memory_local_database.ts). Scans and plans travel as
// the model wrote them; notes as they are stored, sealed.
import type { LocalStorageImport } from "./local_storage_import";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord } from "./records";

/** How the local data stands; `notice` tells what became of an earlier file that could not be used. */
export interface LocalDataStatus {
  file: string;
  localStorageImported: boolean;
  notice: string;
}

/** The stored active id, and the scan to show first: the stored id's, else the history's first. */
export interface StoredActiveScan {
  activeScanId: string;
  scan: ScanRecord | null;
  scanCount: number;
}

/** One stored scan without its plug-ins, as the page wrote its values; machineId empty when none. */
export interface StoredScanSummary {
  id: string;
  scannedAt: string;
  machineName: string;
  platform: string;
  machineId: string;
  pluginCount: number;
}

/** One change of the stored history, written whole or not at all. */
export interface ScanHistoryChange {
  /** Stored by id: a held scan is replaced in its place, a new one goes to the head (the first ahead). */
  put: readonly ScanRecord[];
  /** Removed before the scans are put. */
  remove: readonly string[];
  /** Every scan's id once, in the history's new order. */
  order?: readonly string[];
  /** The new active id; empty removes it. */
  activeScanId?: string;
}

/** The notes map as stored (entries sealed) and the note-time map. */
export interface StoredNotes {
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
}

/** Notes written or removed key by key; a removed note keeps the time given for it. */
export interface StoredNotesChange {
  put: NotesMap;
  remove: readonly string[];
  noteUpdatedAt: NoteTimes;
}

/** A cached rebuild plan and when it was stored. */
export interface StoredPlan {
  plan: unknown;
  cachedAt: string;
}

/** What an import wrote; `imported` is false when an earlier import was already marked. */
export interface LocalStorageImportReport {
  imported: boolean;
  importedAt: string;
  scans: number;
  notes: number;
  noteTimes: number;
  values: number;
  rebuildPlans: number;
}

/**
 * The commands of the local database. Each answers as the native command does and rejects with its
 * error text; a change is written whole or not at all.
 */
export interface LocalDatabase {
  /** Opens the database when it is not open yet, and says how it stands. */
  readLocalDataStatus(): Promise<LocalDataStatus>;
  /** Imports what the local storage held, once, in one transaction. */
  importLocalStorage(data: LocalStorageImport): Promise<LocalStorageImportReport>;
  readActiveScan(): Promise<StoredActiveScan>;
  /** Every stored scan without its plug-ins, in history order. */
  readScanSummaries(): Promise<StoredScanSummary[]>;
  /** The scans with the given ids, in that order; null for an id the history does not hold. */
  readScans(ids: readonly string[]): Promise<Array<ScanRecord | null>>;
  /** The history in its order; the scan with `exceptScanId` comes as null. */
  readScanHistory(exceptScanId: string): Promise<Array<ScanRecord | null>>;
  changeScanHistory(change: ScanHistoryChange): Promise<null>;
  readNotes(): Promise<StoredNotes>;
  changeNotes(change: StoredNotesChange): Promise<null>;
  /** The scan settings, flags and last-sync time under their storage keys. */
  readStoredValues(): Promise<Record<string, string>>;
  /** Writes one of those values; null removes it. */
  writeStoredValue(key: string, value: string | null): Promise<null>;
  readRebuildPlan(cacheKey: string): Promise<StoredPlan | null>;
  storeRebuildPlan(cacheKey: string, plan: unknown, cachedAt: string): Promise<null>;
}
