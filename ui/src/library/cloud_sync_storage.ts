// What the window keeps of the cloud sync between runs, beside the notes and scans: each record's
// cloud revision, the scans deleted here that the cloud has not taken yet, and the changes made on
// two computers that wait for the user's choice. The other computer's notes are sealed as the
// notes are; one that no longer opens is left out, so that the next upload meets the cloud's copy
// again.
import type { NoteProtection } from "./note_protection";
import { NoteSealingError } from "./note_protection";
import type { NoteConflict, NoteSyncState } from "./note_sync_state";
import { noteSyncStateFrom } from "./note_sync_state";
import type { ScanSyncState } from "./scan_sync_state";
import { scanSyncStateFrom } from "./scan_sync_state";
import type { KeyValueStorage, WriteOutcome } from "./storage";
import { readItem, storageKeys, writeItems } from "./storage";
import { parseJson } from "./values";

function storedJson(storage: KeyValueStorage, key: string): unknown {
  const text = readItem(storage, key);
  if (text === null) return undefined;
  const parsed = parseJson(text);
  return parsed.ok ? parsed.value : undefined;
}

/** The notes' sync state, its conflicts' notes opened. */
export async function loadNoteSyncState(
  storage: KeyValueStorage,
  protection: NoteProtection,
): Promise<NoteSyncState> {
  const stored = noteSyncStateFrom(storedJson(storage, storageKeys.noteSync));
  const sealed: Record<string, string> = {};
  for (const [key, conflict] of Object.entries(stored.conflicts))
    if (typeof conflict.note === "string") sealed[key] = conflict.note;
  const opened = await protection.openTexts(sealed);
  const conflicts: Record<string, NoteConflict> = {};
  for (const [key, conflict] of Object.entries(stored.conflicts)) {
    if (conflict.deleted || conflict.unreadable) {
      conflicts[key] = { ...conflict, note: null };
      continue;
    }
    const text = opened[key];
    const note = typeof text === "string" ? parseJson(text) : { ok: false as const };
    if (note.ok) conflicts[key] = { ...conflict, note: note.value };
  }
  return { ...stored, conflicts };
}

/** Stores the notes' sync state, each conflict's note sealed; nothing is written when sealing fails. */
export function storeNoteSyncState(
  storage: KeyValueStorage,
  protection: NoteProtection,
  state: NoteSyncState,
): Promise<WriteOutcome> {
  return protection.inOrder(async () => {
    const texts: Record<string, string> = {};
    for (const [key, conflict] of Object.entries(state.conflicts)) {
      const text = conflict.note === null ? undefined : JSON.stringify(conflict.note);
      if (text !== undefined) texts[key] = text;
    }
    let sealed: Record<string, string>;
    try {
      sealed = await protection.sealTexts(texts);
    } catch (error) {
      const reason = error instanceof NoteSealingError ? error : new NoteSealingError(error);
      return { ok: false, key: storageKeys.noteSync, error: reason };
    }
    const conflicts = Object.fromEntries(
      Object.entries(state.conflicts).map(([key, conflict]) => [
        key,
        { ...conflict, note: sealed[key] ?? null },
      ]),
    );
    return writeItems(storage, [[storageKeys.noteSync, JSON.stringify({ ...state, conflicts })]]);
  });
}

export function loadScanSyncState(storage: KeyValueStorage): ScanSyncState {
  return scanSyncStateFrom(storedJson(storage, storageKeys.scanSync));
}

export function storeScanSyncState(storage: KeyValueStorage, state: ScanSyncState): WriteOutcome {
  return writeItems(storage, [[storageKeys.scanSync, JSON.stringify(state)]]);
}
