// The reinstall notes: every note with its change time, and the notes dialog with its working copy.
import type { LoadedNotes } from "../../library/local_data";
import type { NoteKeyReport } from "../../library/note_protection";
import type { NoteSyncState, NotesWithSync } from "../../library/note_sync_state";
import { emptyNoteSyncState } from "../../library/note_sync_state";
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
  /** The notes' cloud revisions and the notes changed on another computer too. */
  sync: NoteSyncState;
  dialog: NotesDialogState | null;
  /** Why some notes stored here do not open and how to bring their key back; null when all open. */
  keyReport: NoteKeyReport | null;
}

export interface NotesActions {
  /**
   * Holds the notes read and opened at start; a note saved or deleted meanwhile is the newer one. Says
   * why notes do not open, when the native side tells.
   */
  restore(loaded: LoadedNotes): void;
  /**
   * Holds the notes as stored now, in place of those held: after a change made by the native side
   * itself, such as an import.
   */
  reload(loaded: LoadedNotes): void;
  /** Hides the report about notes that do not open, until the next start. */
  dismissKeyReport(): void;
  /** Holds the cloud sync state read at start; nothing is written. */
  restoreSync(sync: NoteSyncState): void;
  openDialog(kind: NoteKind, key: string, title: string): void;
  /** Opens the dialog of a note changed on another computer too, from the list of such notes. */
  openConflict(key: string): void;
  edit(changes: Partial<ReinstallNote>): void;
  togglePassword(): void;
  cancel(): void;
  save(): Promise<void>;
  remove(): Promise<void>;
  /** "Keep this version": the dialog's note goes over the other computer's, here and in the cloud. */
  keepThisVersion(): Promise<void>;
  /** "Use the other version": the other computer's note replaces the one here. */
  takeOtherVersion(): Promise<void>;
  /** Holds and stores the notes and their sync state that a cloud operation left. */
  applySynced(state: NotesWithSync): Promise<void>;
}

export type NotesSlice = NotesFields & NotesActions;

export const initialNotes: NotesFields = {
  notes: {},
  noteUpdatedAt: {},
  sync: emptyNoteSyncState,
  dialog: null,
  keyReport: null,
};
