// The reinstall notes and their dialog. A save or delete holds the change at once, stores it, then
// hands it to the cloud sync; the dialog closes and the status line speaks once both have answered.
import type { NoteChange } from "../../library/note_changes";
import {
  deletedNote,
  isEmptyNotesChange,
  mergedNotesChange,
  noteChangeStatus,
  savedNote,
  storedNoteChange,
} from "../../library/note_changes";
import { normalizeNote } from "../../library/notes";
import type { SliceContext } from "../app_state";
import type { NotesDialogState, NotesFields, NotesSlice } from "./state";
import { initialNotes } from "./state";

export function notesSlice(context: SliceContext<NotesFields>): NotesSlice {
  const { set, get, env } = context;
  const notes = () => get().notes;

  /** Marks the dialog busy and answers it; none when it is closed or already busy. */
  function beginChange(): NotesDialogState | null {
    const { dialog } = notes();
    if (!dialog || dialog.busy) return null;
    set({ dialog: { ...dialog, busy: true } });
    return dialog;
  }

  async function finishChange(change: NoteChange) {
    set({ notes: change.notes, noteUpdatedAt: change.noteUpdatedAt });
    const write = await env.data.changeNotes(storedNoteChange(change));
    if (!write.ok) env.logger.error(`Could not store ${write.key}:`, write.error);
    const { account } = get();
    const reached = change.note
      ? await account.syncNote(change.key, change.note, change.time)
      : await account.syncNoteDeletion(change.key, change.time);
    if (notes().dialog?.key === change.key) set({ dialog: null });
    get().window.say(noteChangeStatus(change.kind, write, reached));
  }

  return {
    ...initialNotes,
    restore(loaded) {
      // A note saved or deleted before the stored ones were read is the newer one: it has a time here.
      const { notes: held, noteUpdatedAt: changedHere } = notes();
      const stored = Object.entries(loaded.notes).filter(([key]) => !(key in changedHere));
      set({
        notes: { ...Object.fromEntries(stored), ...held },
        noteUpdatedAt: { ...loaded.noteUpdatedAt, ...changedHere },
      });
      if (loaded.failure !== undefined)
        env.logger.error("Reinstall notes could not be opened:", loaded.failure);
      // Only the key: the entry stays stored as it is and is never shown or logged.
      for (const key of loaded.unopenedKeys) env.logger.error("Reinstall note could not be opened:", key);
      // Nothing changed for the user: entries that stay in the clear are only logged, by the reason.
      if (!loaded.sealedAgain.ok)
        env.logger.error("Could not seal the notes stored in the clear:", loaded.sealedAgain.error);
    },

    openDialog: (kind, key, title) =>
      set({
        dialog: {
          kind,
          key,
          title,
          working: normalizeNote(notes().notes[key]),
          passwordShown: false,
          busy: false,
        },
      }),
    edit(changes) {
      const { dialog } = notes();
      if (dialog) set({ dialog: { ...dialog, working: { ...dialog.working, ...changes } } });
    },
    togglePassword() {
      const { dialog } = notes();
      if (dialog) set({ dialog: { ...dialog, passwordShown: !dialog.passwordShown } });
    },
    cancel: () => set({ dialog: null }),

    async save() {
      const dialog = beginChange();
      if (dialog) await finishChange(savedNote(notes(), dialog.key, dialog.working, env.now().toISOString()));
    },
    async remove() {
      const dialog = beginChange();
      if (dialog) await finishChange(deletedNote(notes(), dialog.key, env.now().toISOString()));
    },

    async applySynced(merged) {
      const change = mergedNotesChange(notes(), merged);
      set({ notes: merged.notes, noteUpdatedAt: merged.noteUpdatedAt });
      if (!isEmptyNotesChange(change)) get().window.reportWrite(await env.data.changeNotes(change));
    },
  };
}
