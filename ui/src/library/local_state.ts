// The interface's state as kept in local storage: the start-up load, the readers used during a
// session, and the writes of the history, the notes, the last-sync time and the scan settings.
// The caller holds the state in memory; every function here returns what to hold and reports a
// write that the storage refused, so that a full storage never loses the change in memory. The
// notes map goes through the window's note protection, which seals and opens its entries; that is
// why reading and writing the notes take a moment.
import { currentIsoTime, newId } from "./clock";
import type { NoteProtection, OpenedNotes } from "./note_protection";
import { NoteSealingError } from "./note_protection";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord, ScanSettings } from "./records";
import { normalizeLibraryPlugin, normalizeScan, normalizeScanSettings } from "./records";
import type { KeyValueStorage, WriteOutcome } from "./storage";
import { isFlagSet, readItem, removeItem, storageKeys, writeItems, writeSucceeded } from "./storage";
import { isRecord, parseJson } from "./values";

/** The most scans that adding a scan keeps. */
const historyLimit = 50;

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

/** Everything the start-up load fills. */
export interface LocalState extends HistoryState, NotesState {
  lastSyncAt: string;
  scanSettings: ScanSettings;
  backupPromptDismissed: boolean;
}

function historyFrom(value: unknown): ScanRecord[] {
  return Array.isArray(value) ? value.filter(isRecord).map(normalizeScan) : [];
}

function mapFrom(value: unknown): Record<string, unknown> {
  return isRecord(value) ? value : {};
}

/** The stored active scan id; empty when none. */
function readStoredActiveScanId(storage: KeyValueStorage): string {
  return readItem(storage, storageKeys.activeScanId) ?? "";
}

/** Writes the history and the active id together; an empty id removes the active-id key. */
export function storeHistory(
  storage: KeyValueStorage,
  history: readonly ScanRecord[],
  activeScanId: string,
): WriteOutcome {
  return writeItems(storage, [
    [storageKeys.scanHistory, JSON.stringify(history)],
    [storageKeys.activeScanId, activeScanId === "" ? null : activeScanId],
  ]);
}

/** Writes the active id alone (a scan chosen, or the default active scan). */
export function storeActiveScanId(storage: KeyValueStorage, activeScanId: string): WriteOutcome {
  return writeItems(storage, [[storageKeys.activeScanId, activeScanId === "" ? null : activeScanId]]);
}

/**
 * Writes the notes map (each entry protected) and the note-time map together, or neither: when the
 * notes cannot be sealed nothing is written and the outcome carries a `NoteSealingError`. Writes
 * land in the order in which they were asked for.
 */
export function storeNotes(
  storage: KeyValueStorage,
  protection: NoteProtection,
  notes: NotesMap,
  noteUpdatedAt: NoteTimes,
): Promise<WriteOutcome> {
  return protection.inOrder(async () => {
    let stored: NotesMap;
    try {
      stored = await protection.protect(notes);
    } catch (error) {
      const reason = error instanceof NoteSealingError ? error : new NoteSealingError(error);
      return { ok: false, key: storageKeys.notes, error: reason };
    }
    const write = writeItems(storage, [
      [storageKeys.notes, JSON.stringify(stored)],
      [storageKeys.noteUpdatedAt, JSON.stringify(noteUpdatedAt)],
    ]);
    if (write.ok) protection.written(notes);
    return write;
  });
}

/** Writes the time of the last successful cloud operation. */
export function storeLastSyncAt(storage: KeyValueStorage, time: string): WriteOutcome {
  return writeItems(storage, [[storageKeys.lastSyncAt, time]]);
}

/** Writes the scan settings, normalised. */
export function storeScanSettings(storage: KeyValueStorage, settings: ScanSettings): WriteOutcome {
  return writeItems(storage, [[storageKeys.scanOptions, JSON.stringify(normalizeScanSettings(settings))]]);
}

/** A new scan at the head of the history, cut to 50 scans; the new scan becomes active. */
export function withScanAdded(history: readonly ScanRecord[], scan: ScanRecord): HistoryState {
  return { history: [scan, ...history].slice(0, historyLimit), activeScanId: scan.id };
}

/** The history without one scan; the first remaining scan becomes active, or none. */
export function withScanRemoved(history: readonly ScanRecord[], scanId: string): HistoryState {
  const next = history.filter((scan) => scan.id !== scanId);
  return { history: next, activeScanId: next[0]?.id ?? "" };
}

/**
 * The active id after a cloud merge: the first non-empty of the candidates (the id the sync's caller
 * names, the stored id, the current id) when the merged history holds it, else the first merged scan.
 */
export function activeIdAfterMerge(merged: readonly ScanRecord[], candidates: readonly string[]): string {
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

/**
 * The state loaded at start, how the one write of the load (a legacy migration) went, and the keys
 * of the stored notes that could not be opened (with the reason, when none could be).
 */
export interface LoadedState {
  state: LocalState;
  write: WriteOutcome;
  unopenedNoteKeys: string[];
  noteOpeningFailure?: unknown;
}

/**
 * Reads everything the interface keeps at start, and opens the notes. Each part stands alone: a
 * value that is no JSON is removed and its part stays empty or at its default; JSON of the wrong
 * shape reads as empty and stays. Without a readable history, a legacy single inventory becomes the
 * one scan of the history.
 */
export async function loadLocalState(
  storage: KeyValueStorage,
  protection: NoteProtection,
): Promise<LoadedState> {
  const loading = startLoadingLocalState(storage, protection);
  return withOpenedNotes(loading.state, loading.write, await loading.opening);
}

/** The start-up load while the notes are still being opened: everything else is there already. */
export interface LoadingState {
  /** Everything but the notes, which come with `opening`. */
  state: LocalState;
  write: WriteOutcome;
  opening: Promise<OpenedNotes>;
}

/**
 * The start-up load in two steps, so that the history shows at once while the notes are opened.
 * From the moment this returns, every stored note entry is kept through writes until it has been
 * opened, so a write made meanwhile loses none of them.
 */
export function startLoadingLocalState(storage: KeyValueStorage, protection: NoteProtection): LoadingState {
  const state: LocalState = {
    history: [],
    activeScanId: "",
    notes: {},
    noteUpdatedAt: {},
    lastSyncAt: "",
    scanSettings: normalizeScanSettings(undefined),
    backupPromptDismissed: false,
  };
  let write = writeSucceeded;

  const readOrRemove = (
    key: string,
    ...alsoRemove: string[]
  ): { ok: true; value: unknown } | { ok: false } => {
    const text = readItem(storage, key);
    if (text === null) return { ok: false };
    const parsed = parseJson(text);
    if (!parsed.ok) for (const damaged of [key, ...alsoRemove]) removeItem(storage, damaged);
    return parsed;
  };

  const notes = readOrRemove(storageKeys.notes);
  const opening = protection.open(notes.ok ? mapFrom(notes.value) : {});

  const times = readOrRemove(storageKeys.noteUpdatedAt);
  if (times.ok) state.noteUpdatedAt = mapFrom(times.value) as NoteTimes;

  state.lastSyncAt = readItem(storage, storageKeys.lastSyncAt) ?? "";

  const settings = readOrRemove(storageKeys.scanOptions);
  if (settings.ok) state.scanSettings = normalizeScanSettings(settings.value);

  state.backupPromptDismissed = isFlagSet(storage, storageKeys.backupPromptDismissed);

  const history = readOrRemove(storageKeys.scanHistory, storageKeys.activeScanId);
  if (history.ok) {
    state.history = historyFrom(history.value);
    const storedId = readStoredActiveScanId(storage);
    const stored = state.history.find((scan) => scan.id === storedId);
    state.activeScanId = (stored ?? state.history[0])?.id ?? "";
    return { state, write, opening };
  }

  const legacy = readOrRemove(storageKeys.pluginInventory);
  const migrated = legacy.ok ? migratedScan(legacy.value) : undefined;
  if (migrated) {
    state.history = [migrated];
    state.activeScanId = migrated.id;
    write = storeHistory(storage, state.history, migrated.id);
  }
  return { state, write, opening };
}

function withOpenedNotes(state: LocalState, write: WriteOutcome, opened: OpenedNotes): LoadedState {
  state.notes = opened.notes;
  const loaded: LoadedState = { state, write, unopenedNoteKeys: opened.unopenedKeys };
  if (opened.failure !== undefined) loaded.noteOpeningFailure = opened.failure;
  return loaded;
}
