// The reinstall notes: every note with its change time, and the notes dialog with its working copy.
import type { LoadedNotes } from "../../library/local_data";
import type { NotesState } from "../../library/local_state";
import type { NotesMap, NoteTimes, ReinstallNote } from "../../library/notes";

export type NoteKind = "vendor" | "plugin";

export interface NotesDialogState {
  kind: NoteKind;
  key: string;
  title: string;
  working: ReinstallNote;
  passwordShown: boolean;
  /** The save or delete is waiting for the cloud's answer. */
  busy: boolean;
}

export interface NotesFields {
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
  dialog: NotesDialogState | null;
}

export interface NotesActions {
  /** Holds the notes read and opened at start; a note saved or deleted meanwhile is the newer one. */
  restore(loaded: LoadedNotes): void;
  openDialog(kind: NoteKind, key: string, title: string): void;
  edit(changes: Partial<ReinstallNote>): void;
  togglePassword(): void;
  cancel(): void;
  save(): Promise<void>;
  remove(): Promise<void>;
  /** Holds the notes that a cloud sync merged, and writes the notes and times it changed. */
  applySynced(state: NotesState): Promise<void>;
}

export type NotesSlice = NotesFields & NotesActions;

export const initialNotes: NotesFields = { notes: {}, noteUpdatedAt: {}, dialog: null };
