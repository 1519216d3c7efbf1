// Saving and deleting one reinstall note: the local change first, then the cloud step, whose answer
// only chooses the status text.
import { currentIsoTime } from "./clock";
import type { NotesState } from "./local_state";
import { storeNotes } from "./local_state";
import type { NoteProtection } from "./note_protection";
import { writeFailedText } from "./note_protection";
import type { ReinstallNote } from "./notes";
import { normalizeNote, noteHasContent } from "./notes";
import type { KeyValueStorage, WriteOutcome } from "./storage";

/** Sends one note to the cloud; answers whether it got there. */
export type NoteSync = (key: string, note: ReinstallNote, updatedAt: string) => Promise<boolean>;

/** Sends one note deletion to the cloud; answers whether it got there. */
export type NoteDeletionSync = (key: string, deletedAt: string) => Promise<boolean>;

/** The cloud step while there is no cloud account: nothing reaches the cloud. */
export const localOnlyNoteSync: NoteSync = async () => false;

/** The deletion step while there is no cloud account: nothing reaches the cloud. */
export const localOnlyNoteDeletionSync: NoteDeletionSync = async () => false;

/** How a save or delete ended once the cloud step answered. */
export interface NoteChangeResult {
  reachedCloud: boolean;
  /** The status line's text. */
  statusText: string;
}

/**
 * A note change: the maps to hold in memory at once, how writing them went once the notes are
 * sealed, and the outcome once the cloud step has answered. Typical use:
 *   const change = saveNote(storage, protection, state, key, working, { syncNote });
 *   setState({ notes: change.notes, noteUpdatedAt: change.noteUpdatedAt });
 *   const { statusText } = await change.finished;
 */
export interface NoteChange extends NotesState {
  write: Promise<WriteOutcome>;
  finished: Promise<NoteChangeResult>;
}

export interface NoteChangeOptions {
  /** The cloud step of a save; by default nothing reaches the cloud. */
  syncNote?: NoteSync;
  /** The cloud step of a delete; by default nothing reaches the cloud. */
  syncNoteDeletion?: NoteDeletionSync;
  /** The clock, as ISO times. */
  now?: () => string;
}

async function reachedCloud(step: () => Promise<boolean>): Promise<boolean> {
  try {
    return (await step()) === true;
  } catch {
    return false;
  }
}

/** The local write first, then the cloud step; the local change stays whatever the cloud answers. */
async function finish(
  write: Promise<WriteOutcome>,
  cloudStep: () => Promise<boolean>,
  synced: string,
  local: string,
): Promise<NoteChangeResult> {
  const written = await write;
  const reached = await reachedCloud(cloudStep);
  return {
    reachedCloud: reached,
    statusText: !written.ok ? writeFailedText(written) : reached ? synced : local,
  };
}

/**
 * "Save Info": the working copy, normalised, goes under the key and the key's time moves to now. A
 * note without content is removed instead (a save that acts as a deletion; the cloud step then
 * receives the empty note). The local change stays whatever the cloud step answers.
 */
export function saveNote(
  storage: KeyValueStorage,
  protection: NoteProtection,
  state: NotesState,
  key: string,
  workingCopy: unknown,
  options: NoteChangeOptions = {},
): NoteChange {
  const now = options.now ?? currentIsoTime;
  const syncNote = options.syncNote ?? localOnlyNoteSync;
  const note = normalizeNote(workingCopy);
  const notes = { ...state.notes };
  const noteUpdatedAt = { ...state.noteUpdatedAt, [key]: now() };
  if (noteHasContent(note)) {
    notes[key] = note;
  } else {
    delete notes[key];
    noteUpdatedAt[key] = now();
  }
  const write = storeNotes(storage, protection, notes, noteUpdatedAt);
  const time = noteUpdatedAt[key] ?? "";
  const finished = finish(
    write,
    () => syncNote(key, note, time),
    "Reinstall info saved and synced.",
    "Reinstall info saved locally.",
  );
  return { notes, noteUpdatedAt, write, finished };
}

/** "Delete Note": the key leaves the notes map and its time moves to now; the time stays. */
export function deleteNote(
  storage: KeyValueStorage,
  protection: NoteProtection,
  state: NotesState,
  key: string,
  options: NoteChangeOptions = {},
): NoteChange {
  const now = options.now ?? currentIsoTime;
  const syncNoteDeletion = options.syncNoteDeletion ?? localOnlyNoteDeletionSync;
  const notes = { ...state.notes };
  delete notes[key];
  const time = now();
  const noteUpdatedAt = { ...state.noteUpdatedAt, [key]: time };
  const write = storeNotes(storage, protection, notes, noteUpdatedAt);
  const finished = finish(
    write,
    () => syncNoteDeletion(key, time),
    "Reinstall info deleted and synced.",
    "Reinstall info deleted locally.",
  );
  return { notes, noteUpdatedAt, write, finished };
}
