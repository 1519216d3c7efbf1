// Saving and deleting one reinstall note: the maps to hold, what the local data writes (that note and
// its time), what the cloud receives, and the status line once the local write and the cloud step
// have answered. A cloud merge writes the notes and times it changed.
import type { NotesChange, WriteOutcome } from "./local_data";
import type { NotesState } from "./local_state";
import { writeFailedText } from "./note_protection";
import type { ReinstallNote } from "./notes";
import { normalizeNote, noteHasContent } from "./notes";

/** A save (which removes a note left without content) or a delete. */
export type NoteChangeKind = "save" | "delete";

/** The maps after one change, and the note and time that the cloud receives for its key. */
export interface NoteChange extends NotesState {
  kind: NoteChangeKind;
  key: string;
  /** The saved note as the cloud receives it (empty travels as a deletion); none for a delete. */
  note: ReinstallNote | null;
  time: string;
}

/**
 * "Save Info": the working copy, normalised, goes under the key and the key's time moves to `time`.
 * A note without content is removed instead, and the cloud then receives the empty note.
 */
export function savedNote(state: NotesState, key: string, workingCopy: unknown, time: string): NoteChange {
  const note = normalizeNote(workingCopy);
  const notes = { ...state.notes };
  if (noteHasContent(note)) notes[key] = note;
  else delete notes[key];
  return { kind: "save", key, note, time, notes, noteUpdatedAt: { ...state.noteUpdatedAt, [key]: time } };
}

/** "Delete Note": the key leaves the notes map and its time moves to `time`; the time stays. */
export function deletedNote(state: NotesState, key: string, time: string): NoteChange {
  const notes = { ...state.notes };
  delete notes[key];
  return {
    kind: "delete",
    key,
    note: null,
    time,
    notes,
    noteUpdatedAt: { ...state.noteUpdatedAt, [key]: time },
  };
}

/** What the local data writes for one save or delete: the key's note, or its removal, and its time. */
export function storedNoteChange(change: NoteChange): NotesChange {
  const note = change.notes[change.key];
  const time = change.noteUpdatedAt[change.key];
  return {
    put: note === undefined ? {} : { [change.key]: note },
    remove: note === undefined ? [change.key] : [],
    noteUpdatedAt: time === undefined ? {} : { [change.key]: time },
  };
}

/**
 * What the local data writes after a cloud merge: the notes that are new or replaced (a note the
 * merge left as it was is the same value), the notes gone, and the times that changed.
 */
export function mergedNotesChange(before: NotesState, after: NotesState): NotesChange {
  const put: NotesChange["put"] = {};
  for (const [key, note] of Object.entries(after.notes)) if (before.notes[key] !== note) put[key] = note;
  const noteUpdatedAt: NotesChange["noteUpdatedAt"] = {};
  for (const [key, time] of Object.entries(after.noteUpdatedAt))
    if (before.noteUpdatedAt[key] !== time) noteUpdatedAt[key] = time;
  return {
    put,
    remove: Object.keys(before.notes).filter((key) => !(key in after.notes)),
    noteUpdatedAt,
  };
}

/** Whether a change writes nothing. */
export function isEmptyNotesChange(change: NotesChange): boolean {
  return (
    Object.keys(change.put).length === 0 &&
    change.remove.length === 0 &&
    Object.keys(change.noteUpdatedAt).length === 0
  );
}

const changeTexts = Object.freeze({
  save: {
    synced: "Reinstall info saved and synced.",
    local: "Reinstall info saved locally.",
    conflict:
      "Reinstall info saved here, but it was also changed on another computer. Choose which version to keep.",
  },
  delete: {
    synced: "Reinstall info deleted and synced.",
    local: "Reinstall info deleted locally.",
    conflict:
      "Reinstall info deleted here, but it was also changed on another computer. Choose which version to keep.",
  },
});

/** How the cloud step of a change went: the cloud has it, it met another computer's change, or it stays here. */
export type NoteCloudAnswer = "synced" | "conflict" | "local";

/** The status line after a change: a refused write first, then what the cloud said. */
export function noteChangeStatus(kind: NoteChangeKind, write: WriteOutcome, answer: NoteCloudAnswer): string {
  if (!write.ok) return writeFailedText(write);
  return changeTexts[kind][answer];
}
