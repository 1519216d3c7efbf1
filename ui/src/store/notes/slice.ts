// The reinstall notes and their dialog. A save or delete holds the change at once, stores it, then
// hands it to the cloud sync; the dialog closes and the status line speaks once both have answered.
// A note changed here and on another computer shows both versions until the user chooses one.
import { writeSucceeded } from "../../library/local_data";
import type { NoteChange } from "../../library/note_changes";
import {
  deletedNote,
  isEmptyNotesChange,
  mergedNotesChange,
  noteChangeStatus,
  savedNote,
  storedNoteChange,
} from "../../library/note_changes";
import { reportHasNews } from "../../library/note_protection";
import { keepLocalVersion, takeCloudVersion } from "../../library/note_sync_state";
import { noteTitleOf } from "../../library/note_titles";
import { normalizeNote } from "../../library/notes";
import type { SliceContext } from "../app_state";
import type { NotesDialogState, NotesFields, NotesSlice } from "./state";
import { initialNotes } from "./state";

/** The status line when the user took the other computer's version. */
export const otherVersionKeptText = "Kept the reinstall info from the other computer.";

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
    const answer = await get().account.syncNote(change.key, change.kind);
    if (notes().dialog?.key === change.key) set({ dialog: null });
    get().window.say(noteChangeStatus(change.kind, write, answer));
  }

  function openDialog(kind: NotesDialogState["kind"], key: string, title: string) {
    set({
      dialog: {
        kind,
        key,
        title,
        working: normalizeNote(notes().notes[key]),
        passwordShown: false,
        busy: false,
      },
    });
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
        keyReport: reportHasNews(loaded.report) ? loaded.report : null,
      });
      if (loaded.failure !== undefined)
        env.logger.error("Reinstall notes could not be opened:", loaded.failure);
      // Only the key: the entry stays stored as it is and is never shown or logged.
      for (const key of loaded.unopenedKeys) env.logger.error("Reinstall note could not be opened:", key);
      // Nothing changed for the user: entries that stay in the clear are only logged, by the reason.
      if (!loaded.sealedAgain.ok)
        env.logger.error(
          "Could not seal again the notes stored in the clear or with an older key:",
          loaded.sealedAgain.error,
        );
    },
    reload(loaded) {
      set({
        notes: loaded.notes,
        noteUpdatedAt: loaded.noteUpdatedAt,
        keyReport: reportHasNews(loaded.report) ? loaded.report : null,
      });
      for (const key of loaded.unopenedKeys) env.logger.error("Reinstall note could not be opened:", key);
    },
    dismissKeyReport: () => set({ keyReport: null }),
    restoreSync: (sync) => set({ sync }),

    openDialog,
    openConflict(key) {
      // The scans held whole: the shown one first, then this computer's newest.
      const { heldScans, activeScanId } = get().library;
      const { kind, title } = noteTitleOf(key, heldScans, activeScanId);
      openDialog(kind, key, title);
    },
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

    async keepThisVersion() {
      const { dialog, sync } = notes();
      if (!dialog || !(dialog.key in sync.conflicts)) return;
      const kept = keepLocalVersion(sync, dialog.key);
      set({ sync: kept });
      // The choice is stored before the note, so that the note is sent over the other one even
      // when the window closes in between.
      get().window.reportWrite(await env.data.saveNoteSyncState(kept));
      const started = beginChange();
      if (started)
        await finishChange(savedNote(notes(), started.key, started.working, env.now().toISOString()));
    },

    async takeOtherVersion() {
      const { dialog, sync } = notes();
      if (!dialog?.key || !sync.conflicts[dialog.key] || sync.conflicts[dialog.key]?.unreadable) return;
      const { notes: held, noteUpdatedAt } = notes();
      await get().notes.applySynced(takeCloudVersion({ notes: held, noteUpdatedAt, sync }, dialog.key));
      set({ dialog: null });
      get().window.say(otherVersionKeptText);
    },

    async applySynced({ notes: merged, noteUpdatedAt, sync }) {
      const change = mergedNotesChange(notes(), { notes: merged, noteUpdatedAt });
      set({ notes: merged, noteUpdatedAt, sync });
      // The notes first: a sync state that lands without them only makes a note be sent again.
      const write = isEmptyNotesChange(change) ? writeSucceeded : await env.data.changeNotes(change);
      if (get().window.reportWrite(write)) get().window.reportWrite(await env.data.saveNoteSyncState(sync));
    },
  };
}
