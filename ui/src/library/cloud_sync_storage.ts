// The stored form of what the window keeps of the cloud sync between runs, beside the notes and
// scans: each record's cloud revision, the scans deleted here that the cloud has not taken yet, and
// the changes made on two computers that wait for the user's choice. Each state is one stored value.
// The other computer's notes are sealed as the notes are; one that no longer opens is left out, so
// that the next upload meets the cloud's copy again.
import type { NoteProtection } from "./note_protection";
import type { NoteConflict, NoteSyncState } from "./note_sync_state";
import { noteSyncStateFrom } from "./note_sync_state";
import type { ScanSyncState } from "./scan_sync_state";
import { scanSyncStateFrom } from "./scan_sync_state";
import { parseJson } from "./values";

function storedJson(text: string | undefined): unknown {
  if (text === undefined) return undefined;
  const parsed = parseJson(text);
  return parsed.ok ? parsed.value : undefined;
}

/** The notes' sync state from its stored text (undefined: none stored), its conflicts' notes opened. */
export async function openedNoteSyncState(
  text: string | undefined,
  protection: NoteProtection,
): Promise<NoteSyncState> {
  const stored = noteSyncStateFrom(storedJson(text));
  const sealed: Record<string, string> = {};
  for (const [key, conflict] of Object.entries(stored.conflicts))
    if (typeof conflict.note === "string") sealed[key] = conflict.note;
  const opened = Object.keys(sealed).length === 0 ? {} : await protection.openTexts(sealed);
  const conflicts: Record<string, NoteConflict> = {};
  for (const [key, conflict] of Object.entries(stored.conflicts)) {
    if (conflict.deleted || conflict.unreadable) {
      conflicts[key] = { ...conflict, note: null };
      continue;
    }
    const opening = opened[key];
    const note = typeof opening === "string" ? parseJson(opening) : { ok: false as const };
    if (note.ok) conflicts[key] = { ...conflict, note: note.value };
  }
  return { ...stored, conflicts };
}

/** The text to store for the notes' sync state, each conflict's note sealed; rejects when sealing fails. */
export async function sealedNoteSyncStateText(
  state: NoteSyncState,
  protection: NoteProtection,
): Promise<string> {
  const texts: Record<string, string> = {};
  for (const [key, conflict] of Object.entries(state.conflicts)) {
    const text = conflict.note === null ? undefined : JSON.stringify(conflict.note);
    if (text !== undefined) texts[key] = text;
  }
  const sealed = Object.keys(texts).length === 0 ? {} : await protection.sealTexts(texts);
  const conflicts = Object.fromEntries(
    Object.entries(state.conflicts).map(([key, conflict]) => [
      key,
      { ...conflict, note: sealed[key] ?? null },
    ]),
  );
  return JSON.stringify({ ...state, conflicts });
}

/** The scans' sync state from its stored text (undefined: none stored). */
export function storedScanSyncState(text: string | undefined): ScanSyncState {
  return scanSyncStateFrom(storedJson(text));
}
