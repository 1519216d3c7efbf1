// What this computer knows of the cloud copies of its scans: the revision of each cloud row it last
// agreed with and a fingerprint of the scan at that moment, the scans deleted here whose deletion the
// cloud has not taken yet, and the scans changed here and on another computer (a vendor edited on
// both) that wait for the user's choice. The cloud's revision decides what is newer.
import type { ScanRow } from "./cloud_rows";
import { scanFromRow, scanRowOf } from "./cloud_rows";
import { fingerprintOf } from "./fingerprint";
import type { ScanRecord } from "./records";
import { normalizeScan } from "./records";
import { isRecord, numberOf, textOf } from "./values";
import { displayVendor } from "./vendors";

export interface ScanCloudRecord {
  revision: number;
  /** The scan's fingerprint when this computer and the cloud last agreed on it. */
  fingerprint: string;
}

/** The cloud's copy of a scan that was changed on another computer too. */
export interface ScanConflict {
  /** The other computer's scan, or null when it deleted the scan. */
  scan: ScanRecord | null;
  revision: number;
  updatedAt: string;
}

export interface ScanSyncState {
  /** The account the revisions belong to; another account starts afresh. */
  userId: string;
  records: Record<string, ScanCloudRecord>;
  conflicts: Record<string, ScanConflict>;
  /** Scans deleted here whose deletion the cloud has not taken yet. */
  deletions: Record<string, true>;
}

export const emptyScanSyncState: ScanSyncState = Object.freeze({
  userId: "",
  records: {},
  conflicts: {},
  deletions: {},
});

/** One scan for the cloud, from the revision this computer last saw. */
export interface ScanUpload {
  row: ScanRow;
  baseRevision: number | null;
  fingerprint: string;
}

/** A scan deleted here, for the cloud. */
export interface ScanDeletion {
  id: string;
  baseRevision: number | null;
}

/** The cloud's answer to one scan change. */
export type ScanOutcome =
  | { id: string; outcome: "saved"; revision: number }
  | { id: string; outcome: "conflict"; row: unknown; revision: number }
  | { id: string; outcome: "too-large"; message: string };

export interface HistoryWithSync {
  history: ScanRecord[];
  sync: ScanSyncState;
}

/**
 * The state for an account: the same one, or a fresh one for another account. A state of nobody yet
 * (deletions made before any sign-in) becomes the account's.
 */
export function scanSyncStateFor(state: ScanSyncState, userId: string): ScanSyncState {
  if (state.userId === userId) return state;
  if (state.userId === "") return { ...state, userId };
  return { userId, records: {}, conflicts: {}, deletions: {} };
}

/** The fingerprint of what a scan's row carries, but its owner and time. */
export function scanFingerprint(scan: ScanRecord): string {
  const row = scanRowOf(scan, "", "");
  return fingerprintOf(
    JSON.stringify([row.machine_name, row.platform, row.scanned_at, row.plugin_count, row.scan_json]),
  );
}

/** Whether a scan here is a change the cloud has not taken yet. */
export function isScanPending(scan: ScanRecord, state: ScanSyncState): boolean {
  return state.records[scan.id]?.fingerprint !== scanFingerprint(scan);
}

/** Every scan changed here since the cloud last had it, but those waiting for the user's choice. */
export function scansToUpload(
  history: readonly ScanRecord[],
  state: ScanSyncState,
  userId: string,
  uploadTime: string,
): ScanUpload[] {
  const uploads: ScanUpload[] = [];
  for (const scan of history) {
    if (scan.id in state.conflicts || scan.id in state.deletions) continue;
    const fingerprint = scanFingerprint(scan);
    const record = state.records[scan.id];
    if (record?.fingerprint === fingerprint) continue;
    uploads.push({
      row: scanRowOf(scan, userId, uploadTime),
      baseRevision: record?.revision ?? null,
      fingerprint,
    });
  }
  return uploads;
}

/** The deletions made here that the cloud has not taken yet. */
export function scanDeletionsToUpload(state: ScanSyncState): ScanDeletion[] {
  return Object.keys(state.deletions).map((id) => ({
    id,
    baseRevision: state.records[id]?.revision ?? null,
  }));
}

function revisionOf(row: unknown): number {
  return (isRecord(row) ? numberOf(row.revision) : undefined) ?? 0;
}

function conflictOf(row: unknown): ScanConflict {
  const source = isRecord(row) ? row : {};
  return {
    scan: source.deleted_at ? null : scanFromRow(row),
    revision: revisionOf(row),
    updatedAt: textOf(source.updated_at),
  };
}

/**
 * What the cloud's answers to an upload change here: a saved scan is the base of the next change,
 * a conflict waits beside the scan for the user's choice, a refused one stays a change to upload.
 */
export function afterScanOutcomes(
  state: ScanSyncState,
  uploads: readonly ScanUpload[],
  outcomes: readonly ScanOutcome[],
): ScanSyncState {
  const records = { ...state.records };
  const conflicts = { ...state.conflicts };
  for (const outcome of outcomes) {
    const upload = uploads.find((candidate) => candidate.row.local_scan_id === outcome.id);
    if (!upload) continue;
    if (outcome.outcome === "saved")
      records[outcome.id] = { revision: outcome.revision, fingerprint: upload.fingerprint };
    else if (outcome.outcome === "conflict") conflicts[outcome.id] = conflictOf(outcome.row);
  }
  return { ...state, records, conflicts };
}

/** A deletion the cloud took: nothing is left to know of the scan. */
export function afterScanDeletion(state: ScanSyncState, id: string): ScanSyncState {
  const records = { ...state.records };
  const deletions = { ...state.deletions };
  delete records[id];
  delete deletions[id];
  return { ...state, records, deletions };
}

/** A scan deleted here: its deletion waits for the cloud, and any choice about it is moot. */
export function withScanDeleted(state: ScanSyncState, id: string): ScanSyncState {
  const conflicts = { ...state.conflicts };
  delete conflicts[id];
  return { ...state, conflicts, deletions: { ...state.deletions, [id]: true } };
}

/**
 * Lays the downloaded rows over the history, newest scan first. A row newer than the revision this
 * computer knows replaces the scan here (a tombstone removes it), unless the scan changed here since
 * or was deleted here; a row of a scan waiting for the user's choice replaces the waiting copy. A
 * scan that the cloud holds and this computer dropped (the history keeps 50 scans) comes back.
 */
export function mergeScanDownload(current: HistoryWithSync, rows: readonly unknown[]): HistoryWithSync {
  const merged = new Map<string, ScanRecord>();
  for (const scan of current.history) merged.set(scan.id, scan);
  const records = { ...current.sync.records };
  const conflicts = { ...current.sync.conflicts };
  for (const row of rows) {
    if (!isRecord(row)) continue;
    const id = textOf(row.local_scan_id);
    const revision = revisionOf(row);
    if (id === "" || id in current.sync.deletions) continue;
    const waiting = conflicts[id];
    if (waiting) {
      if (revision > waiting.revision) conflicts[id] = conflictOf(row);
      continue;
    }
    const held = merged.get(id);
    const record = records[id];
    const deleted = Boolean(row.deleted_at);
    if (record && revision <= record.revision && (held || deleted)) continue;
    // Changed here since the two last agreed, or never agreed: the next upload meets the other change.
    if (held && isScanPending(held, { ...current.sync, records })) continue;
    if (deleted) {
      merged.delete(id);
      delete records[id];
      continue;
    }
    const scan = scanFromRow(row);
    merged.set(id, scan);
    records[id] = { revision, fingerprint: scanFingerprint(scan) };
  }
  const history = [...merged.values()].sort(
    (a, b) => (Date.parse(b.scannedAt) || 0) - (Date.parse(a.scannedAt) || 0),
  );
  return { history, sync: { ...current.sync, records, conflicts } };
}

/** "Keep this version": the scan here goes over the other computer's, from the conflict's revision. */
export function keepLocalScan(state: ScanSyncState, id: string): ScanSyncState {
  const conflict = state.conflicts[id];
  if (!conflict) return state;
  const conflicts = { ...state.conflicts };
  delete conflicts[id];
  return {
    ...state,
    records: { ...state.records, [id]: { revision: conflict.revision, fingerprint: "" } },
    conflicts,
  };
}

/** "Use the other version": the cloud's copy replaces the scan here, or removes it when deleted there. */
export function takeCloudScan(current: HistoryWithSync, id: string): HistoryWithSync {
  const conflict = current.sync.conflicts[id];
  if (!conflict) return current;
  const conflicts = { ...current.sync.conflicts };
  delete conflicts[id];
  const records = { ...current.sync.records };
  const { scan } = conflict;
  if (scan === null) {
    delete records[id];
    return {
      history: current.history.filter((entry) => entry.id !== id),
      sync: { ...current.sync, records, conflicts },
    };
  }
  records[id] = { revision: conflict.revision, fingerprint: scanFingerprint(scan) };
  return {
    history: current.history.map((entry) => (entry.id === id ? scan : entry)),
    sync: { ...current.sync, records, conflicts },
  };
}

/** The most differences that a scan conflict lists before it says how many more there are. */
const listedDifferences = 5;

/**
 * What differs between this computer's scan and the other computer's, in the user's words: a
 * plug-in's vendor, and plug-ins that only one of them lists.
 */
export function scanDifferences(here: ScanRecord, there: ScanRecord | null): string[] {
  if (there === null) return ["The other computer deleted this scan."];
  const vendorsThere = new Map(there.plugins.map((plugin) => [plugin.name, displayVendor(plugin)]));
  const namesHere = new Set(here.plugins.map((plugin) => plugin.name));
  const differences: string[] = [];
  for (const plugin of here.plugins) {
    const vendorThere = vendorsThere.get(plugin.name);
    const vendorHere = displayVendor(plugin);
    if (vendorThere === undefined) differences.push(`${plugin.name}: only on this computer's copy`);
    else if (vendorThere !== vendorHere)
      differences.push(`${plugin.name}: vendor "${vendorHere}" here, "${vendorThere}" on the other computer`);
  }
  for (const plugin of there.plugins)
    if (!namesHere.has(plugin.name)) differences.push(`${plugin.name}: only on the other computer's copy`);
  if (differences.length === 0 && here.machineName !== there.machineName)
    differences.push(
      `Computer name "${here.machineName}" here, "${there.machineName}" on the other computer`,
    );
  if (differences.length <= listedDifferences) return differences;
  const more = differences.length - listedDifferences;
  return [...differences.slice(0, listedDifferences), `and ${more} more`];
}

/** A stored sync state, of any shape, read back; what cannot be read is left out. */
export function scanSyncStateFrom(value: unknown): ScanSyncState {
  if (!isRecord(value)) return emptyScanSyncState;
  const records: Record<string, ScanCloudRecord> = {};
  for (const [id, record] of Object.entries(isRecord(value.records) ? value.records : {})) {
    const revision = isRecord(record) ? numberOf(record.revision) : undefined;
    if (revision !== undefined && isRecord(record))
      records[id] = { revision, fingerprint: textOf(record.fingerprint) };
  }
  const conflicts: Record<string, ScanConflict> = {};
  for (const [id, conflict] of Object.entries(isRecord(value.conflicts) ? value.conflicts : {})) {
    const revision = isRecord(conflict) ? numberOf(conflict.revision) : undefined;
    if (revision === undefined || !isRecord(conflict)) continue;
    conflicts[id] = {
      scan: isRecord(conflict.scan) ? normalizeScan(conflict.scan) : null,
      revision,
      updatedAt: textOf(conflict.updatedAt),
    };
  }
  const deletions: Record<string, true> = {};
  for (const [id, flag] of Object.entries(isRecord(value.deletions) ? value.deletions : {}))
    if (flag === true) deletions[id] = true;
  return { userId: typeof value.userId === "string" ? value.userId : "", records, conflicts, deletions };
}
