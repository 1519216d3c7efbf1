// The reinstall notes dialog: its working copy, save and delete.

import type { NoteChange } from "../library";
import { deleteNote, normalizeNote, saveNote } from "../library";
import type { ActionContext, AppActions } from "./actions";
import { isoNow } from "./actions";

type NotesActions = Pick<
  AppActions,
  "openNotes" | "editNote" | "toggleNotePassword" | "cancelNotes" | "saveNote" | "deleteNote"
>;

export function notesActions(context: ActionContext): NotesActions {
  const { set, get, env, cloud, noteProtection } = context;
  const changeOptions = {
    now: () => isoNow(context),
    syncNote: cloud.syncNote,
    syncNoteDeletion: cloud.syncNoteDeletion,
  };

  /** Holds the change at once, then waits for the write and the cloud step before closing and reporting. */
  async function finishChange(key: string, change: NoteChange) {
    set({ notes: change.notes, noteUpdatedAt: change.noteUpdatedAt });
    const write = await change.write;
    if (!write.ok) env.logger.error(`Could not store ${write.key}:`, write.error);
    const { statusText } = await change.finished;
    if (get().notesDialog?.key === key) set({ notesDialog: null });
    set({ status: statusText });
  }

  function beginChange() {
    const dialog = get().notesDialog;
    if (!dialog || dialog.busy) return null;
    set({ notesDialog: { ...dialog, busy: true } });
    return dialog;
  }

  return {
    openNotes: (kind, key, title) =>
      set({
        notesDialog: {
          kind,
          key,
          title,
          working: normalizeNote(get().notes[key]),
          passwordShown: false,
          busy: false,
        },
      }),
    editNote: (changes) => {
      const dialog = get().notesDialog;
      if (!dialog) return;
      set({ notesDialog: { ...dialog, working: { ...dialog.working, ...changes } } });
    },
    toggleNotePassword: () => {
      const dialog = get().notesDialog;
      if (dialog) set({ notesDialog: { ...dialog, passwordShown: !dialog.passwordShown } });
    },
    cancelNotes: () => set({ notesDialog: null }),

    saveNote: async () => {
      const dialog = beginChange();
      if (!dialog) return;
      const { notes, noteUpdatedAt } = get();
      await finishChange(
        dialog.key,
        saveNote(
          env.storage,
          noteProtection,
          { notes, noteUpdatedAt },
          dialog.key,
          dialog.working,
          changeOptions,
        ),
      );
    },
    deleteNote: async () => {
      const dialog = beginChange();
      if (!dialog) return;
      const { notes, noteUpdatedAt } = get();
      await finishChange(
        dialog.key,
        deleteNote(env.storage, noteProtection, { notes, noteUpdatedAt }, dialog.key, changeOptions),
      );
    },
  };
}
