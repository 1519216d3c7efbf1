// What this computer knows of the cloud copies of its reinstall notes: the revision of each cloud row
// it last agreed with, and the notes changed here and on another computer that wait for the user's
// choice. From that follow the notes to upload (the ones changed here since), what an upload's
// answer and a download change here, and the two choices of a conflict. The cloud's revision,
// never a computer's clock, decides what is newer; the times kept are the server's.
import type { NotesMap, NoteTimes } from "./notes";
import { parseStoredNote, serializeNote } from "./notes";
import { isRecord, numberOf, textOf } from "./values";

/** A note as it stood when this computer and the cloud last agreed on it. */
export interface NoteCloudRecord {
  /** The cloud row's revision: the base of the next write. */
  revision: number;
  /** The note's time here at that moment; another time here means a change the cloud lacks. */
  syncedAt: string;
}

/** The cloud's copy of a note that was changed on another computer too. */
export interface NoteConflict {
  /** The other computer's note, or null when it deleted the note. */
  note: unknown;
  deleted: boolean;
  /** The cloud copy could not be opened on this computer: only this computer's version can be kept. */
  unreadable: boolean;
  revision: number;
  /** The server's time of the other computer's change. */
  updatedAt: string;
}

export interface NoteSyncState {
  /** The account the revisions belong to; another account starts afresh. */
  userId: string;
  records: Record<string, NoteCloudRecord>;
  conflicts: Record<string, NoteConflict>;
}

export const emptyNoteSyncState: NoteSyncState = Object.freeze({ userId: "", records: {}, conflicts: {} });

/** A note's cloud copy, opened on this computer. */
export interface CloudNoteCopy {
  key: string;
  /** The note's cloud form in the clear; null for a deletion or one that cannot be opened. */
  text: string | null;
  deleted: boolean;
  /**
   * "sealed": sealed with the account's key; "clear": written in the clear by an earlier version;
   * "unreadable": sealed, but not with a key this computer holds, or damaged.
   */
  sealing: "sealed" | "clear" | "unreadable";
  revision: number;
  updatedAt: string;
}

/** One note change for the cloud: the cloud form in the clear, or null for a deletion. */
export interface NoteUpload {
  key: string;
  text: string | null;
  baseRevision: number | null;
  /** The note's time here when the upload was made. */
  time: string;
}

/** The cloud's answer to one note change. */
export type NoteOutcome =
  | { key: string; outcome: "saved"; revision: number; updatedAt: string }
  | { key: string; outcome: "conflict"; copy: CloudNoteCopy }
  | { key: string; outcome: "too-large"; message: string };

/** The notes, their times and the sync state together, as each change below gives them back. */
export interface NotesWithSync {
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
  sync: NoteSyncState;
}

/** The state for an account: the same one (or one of nobody yet), or a fresh one for another account. */
export function syncStateFor(state: NoteSyncState, userId: string): NoteSyncState {
  if (state.userId === userId) return state;
  if (state.userId === "") return { ...state, userId };
  return { userId, records: {}, conflicts: {} };
}

/** Whether the note under a key (or its deletion) is a change the cloud has not taken yet. */
export function isNotePending(key: string, notes: NotesMap, times: NoteTimes, state: NoteSyncState): boolean {
  const record = state.records[key];
  if (!record) return key in notes || key in times;
  return record.syncedAt === "" || (times[key] ?? "") !== record.syncedAt;
}

/** The upload of one note as it stands here: its cloud form, or a deletion when the map lacks it. */
export function noteUploadOf(
  key: string,
  notes: NotesMap,
  times: NoteTimes,
  state: NoteSyncState,
): NoteUpload {
  return {
    key,
    text: key in notes ? serializeNote(notes[key]) : null,
    baseRevision: state.records[key]?.revision ?? null,
    time: times[key] ?? "",
  };
}

/** Every note changed here since the cloud last had it, but those waiting for the user's choice. */
export function notesToUpload(notes: NotesMap, times: NoteTimes, state: NoteSyncState): NoteUpload[] {
  const keys = new Set([...Object.keys(notes), ...Object.keys(times)]);
  return [...keys]
    .filter((key) => key !== "" && !(key in state.conflicts) && isNotePending(key, notes, times, state))
    .map((key) => noteUploadOf(key, notes, times, state));
}

/** The note value that a cloud copy stands for; a deletion stands for none. */
function noteOfCopy(copy: CloudNoteCopy): unknown {
  return copy.deleted || copy.text === null ? null : parseStoredNote(copy.text);
}

function conflictOf(copy: CloudNoteCopy): NoteConflict {
  return {
    note: noteOfCopy(copy),
    deleted: copy.deleted,
    unreadable: copy.sealing === "unreadable",
    revision: copy.revision,
    updatedAt: copy.updatedAt,
  };
}

/**
 * What the cloud's answers to an upload change here. A saved note takes the server's time and
 * revision, unless it changed here meanwhile (it then stays a change to upload, from the new
 * revision); a conflict is kept beside the note for the user's choice; a refused one stays as it is.
 */
export function afterNoteOutcomes(
  current: NotesWithSync,
  uploads: readonly NoteUpload[],
  outcomes: readonly NoteOutcome[],
): NotesWithSync {
  const noteUpdatedAt = { ...current.noteUpdatedAt };
  const records = { ...current.sync.records };
  const conflicts = { ...current.sync.conflicts };
  for (const outcome of outcomes) {
    const upload = uploads.find((candidate) => candidate.key === outcome.key);
    if (!upload) continue;
    if (outcome.outcome === "saved") {
      const unchanged = (noteUpdatedAt[outcome.key] ?? "") === upload.time;
      if (unchanged) noteUpdatedAt[outcome.key] = outcome.updatedAt;
      records[outcome.key] = {
        revision: outcome.revision,
        syncedAt: unchanged ? outcome.updatedAt : upload.time,
      };
    } else if (outcome.outcome === "conflict") {
      conflicts[outcome.key] = conflictOf(outcome.copy);
    }
  }
  return { notes: current.notes, noteUpdatedAt, sync: { ...current.sync, records, conflicts } };
}

/** A download laid over the notes, and how many notes an earlier version left in the clear. */
export interface NoteDownloadMerge extends NotesWithSync {
  /** Notes taken from clear rows, which the next upload seals in their place. */
  resealing: number;
  /** Cloud copies that this computer cannot open; the notes here stay as they are. */
  unreadable: string[];
}

/**
 * Lays the cloud's copies over the notes. A copy newer than the revision this computer knows
 * replaces the note here, unless the note changed here since (the next upload then meets the other
 * change as a conflict); a copy of a note waiting for the user's choice replaces the waiting copy
 * when newer. A copy written in the clear by an earlier version is taken and marked for sealing.
 */
export function mergeNoteDownload(
  current: NotesWithSync,
  copies: readonly CloudNoteCopy[],
): NoteDownloadMerge {
  const notes = { ...current.notes };
  const noteUpdatedAt = { ...current.noteUpdatedAt };
  const records = { ...current.sync.records };
  const conflicts = { ...current.sync.conflicts };
  let resealing = 0;
  const unreadable: string[] = [];
  for (const copy of copies) {
    const { key } = copy;
    const waiting = conflicts[key];
    if (waiting) {
      if (copy.revision > waiting.revision) conflicts[key] = conflictOf(copy);
      continue;
    }
    const record = records[key];
    if (record && copy.revision <= record.revision) continue;
    if (isNotePending(key, notes, noteUpdatedAt, { ...current.sync, records })) continue;
    if (copy.sealing === "unreadable") {
      unreadable.push(key);
      continue;
    }
    const note = noteOfCopy(copy);
    if (note === null) delete notes[key];
    else notes[key] = note;
    noteUpdatedAt[key] = copy.updatedAt;
    const needsSealing = copy.sealing === "clear" && !copy.deleted;
    if (needsSealing) resealing += 1;
    records[key] = { revision: copy.revision, syncedAt: needsSealing ? "" : copy.updatedAt };
  }
  return { notes, noteUpdatedAt, sync: { ...current.sync, records, conflicts }, resealing, unreadable };
}

/**
 * "Keep this version": the note here goes over the other computer's, from the revision the
 * conflict showed; it stays a change to upload until the cloud takes it.
 */
export function keepLocalVersion(state: NoteSyncState, key: string): NoteSyncState {
  const conflict = state.conflicts[key];
  if (!conflict) return state;
  const conflicts = { ...state.conflicts };
  delete conflicts[key];
  return {
    ...state,
    records: { ...state.records, [key]: { revision: conflict.revision, syncedAt: "" } },
    conflicts,
  };
}

/** "Use the other version": the cloud's copy replaces the note here (or deletes it), as the cloud has it. */
export function takeCloudVersion(current: NotesWithSync, key: string): NotesWithSync {
  const conflict = current.sync.conflicts[key];
  if (!conflict || conflict.unreadable) return current;
  const notes = { ...current.notes };
  if (conflict.deleted || conflict.note === null) delete notes[key];
  else notes[key] = conflict.note;
  const conflicts = { ...current.sync.conflicts };
  delete conflicts[key];
  return {
    notes,
    noteUpdatedAt: { ...current.noteUpdatedAt, [key]: conflict.updatedAt },
    sync: {
      ...current.sync,
      records: {
        ...current.sync.records,
        [key]: { revision: conflict.revision, syncedAt: conflict.updatedAt },
      },
      conflicts,
    },
  };
}

/** A stored sync state, of any shape, read back; what cannot be read is left out. */
export function noteSyncStateFrom(value: unknown): NoteSyncState {
  if (!isRecord(value)) return emptyNoteSyncState;
  const records: Record<string, NoteCloudRecord> = {};
  for (const [key, record] of Object.entries(isRecord(value.records) ? value.records : {})) {
    const revision = isRecord(record) ? numberOf(record.revision) : undefined;
    if (revision !== undefined && isRecord(record))
      records[key] = { revision, syncedAt: textOf(record.syncedAt) };
  }
  const conflicts: Record<string, NoteConflict> = {};
  for (const [key, conflict] of Object.entries(isRecord(value.conflicts) ? value.conflicts : {})) {
    const revision = isRecord(conflict) ? numberOf(conflict.revision) : undefined;
    if (revision === undefined || !isRecord(conflict)) continue;
    conflicts[key] = {
      note: conflict.note ?? null,
      deleted: conflict.deleted === true,
      unreadable: conflict.unreadable === true,
      revision,
      updatedAt: textOf(conflict.updatedAt),
    };
  }
  return { userId: typeof value.userId === "string" ? value.userId : "", records, conflicts };
}
