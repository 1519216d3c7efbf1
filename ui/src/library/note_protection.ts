// The stored form of the notes' entries. In the window each note is sealed by the native side with
// a key from the system's credential store, so that the local data holds no note content in the
// clear; the note keys stay plain. An entry stored in the clear by an earlier version reads as it
// stands and is sealed again soon after. An entry that cannot be opened is never lost: it stays out
// of the notes in memory and stays stored as it is, until a note saved under its key replaces it.

import type { NotesMap } from "./notes";
import { isRecord } from "./values";
import type { WriteOutcome } from "./write_outcome";

/** The marks that sealed entries start with: "rk2:" names the key that sealed it, "rk1:" is older. */
export const sealedNotePrefixes: readonly string[] = ["rk2:", "rk1:"];

/** Seals texts and opens sealed texts, each under its note key; the page never sees the key. */
export interface NoteSealer {
  seal(values: Record<string, string>): Promise<Record<string, string>>;
  /** null for a value that cannot be opened (another key, damaged, not sealed). */
  open(values: Record<string, string>): Promise<Record<string, string | null>>;
}

/** The notes read from storage, and the keys of the entries that stayed sealed. */
export interface OpenedNotes {
  notes: NotesMap;
  unopenedKeys: string[];
  /** Keys of the entries that were stored in the clear, by an earlier version. */
  clearKeys: string[];
  /** Why nothing could be opened at all, such as an unreachable credential store. */
  failure?: unknown;
}

/** A write that could not seal the notes; nothing was written. */
export class NoteSealingError extends Error {
  constructor(readonly reason: unknown) {
    super(`Could not seal the notes: ${String(reason)}`);
    this.name = "NoteSealingError";
  }
}

/** The status text when the notes could not be sealed; the change stays in memory. */
export const noteSealingFailedText =
  "Could not protect the notes with the key from the system's credential store. The change stays until the window closes.";

/**
 * The status text for a change that the local data refused: that it is not saved here, the reason
 * as the native side words it, and that the change is kept only in this window.
 */
export function localDataWriteFailedText(reason: unknown): string {
  const text = typeof reason === "string" ? reason.trim() : "";
  const said = text === "" ? "" : /[.!?]$/.test(text) ? ` ${text}` : ` ${text}.`;
  return `Could not save the change on this computer.${said} The change stays until the window closes.`;
}

/** The status text for a write that did not go through, whichever way it failed. */
export function writeFailedText(write: WriteOutcome & { ok: false }): string {
  return write.error instanceof NoteSealingError
    ? noteSealingFailedText
    : localDataWriteFailedText(write.error);
}

export interface NoteProtection {
  /** Whether notes are sealed: false outside the window, where they are stored as they stand. */
  readonly seals: boolean;
  /** Every entry in readable form; sealed entries that cannot be opened are left out and named. */
  open(stored: NotesMap): Promise<OpenedNotes>;
  /** The entries to store: each note sealed, or as it stands where there is nothing to seal with. */
  seal(notes: NotesMap): Promise<NotesMap>;
  /** Runs the tasks one after another in the order they came, so that writes land in order. */
  inOrder<T>(task: () => Promise<T>): Promise<T>;
}

/** Whether a stored entry is a sealed text rather than a note of an earlier version. */
export function isSealedEntry(entry: unknown): entry is string {
  return typeof entry === "string" && sealedNotePrefixes.some((prefix) => entry.startsWith(prefix));
}

function parsedNote(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}

/**
 * The protection of one window. With a sealer, notes are sealed; without one (a page outside the
 * window, where there is no native side and no credential store) this is the PASS-THROUGH form:
 * notes are stored as they stand, in the clear, and sealed entries stay sealed.
 */
export function createNoteProtection(sealer: NoteSealer | null): NoteProtection {
  let lastTask: Promise<unknown> = Promise.resolve();

  return {
    seals: sealer !== null,
    async open(stored) {
      const notes: NotesMap = {};
      const sealed: Record<string, string> = {};
      const clearKeys: string[] = [];
      for (const [key, entry] of Object.entries(stored)) {
        if (isSealedEntry(entry)) sealed[key] = entry;
        else {
          notes[key] = entry;
          clearKeys.push(key);
        }
      }
      let opened: Record<string, string | null> = {};
      let failure: unknown;
      if (sealer && Object.keys(sealed).length > 0) {
        try {
          const answer: unknown = await sealer.open(sealed);
          if (isRecord(answer)) opened = answer as Record<string, string | null>;
        } catch (error) {
          failure = error;
        }
      }
      const unopenedKeys: string[] = [];
      for (const key of Object.keys(sealed)) {
        const text = opened[key];
        const note = typeof text === "string" ? parsedNote(text) : { ok: false as const };
        if (note.ok) notes[key] = note.value;
        else unopenedKeys.push(key);
      }
      const result: OpenedNotes = { notes, unopenedKeys, clearKeys };
      if (failure !== undefined) result.failure = failure;
      return result;
    },

    async seal(notes) {
      if (!sealer) return { ...notes };
      const texts: Record<string, string> = {};
      for (const [key, note] of Object.entries(notes)) {
        const text = JSON.stringify(note);
        if (text !== undefined) texts[key] = text;
      }
      if (Object.keys(texts).length === 0) return {};
      let sealed: unknown;
      try {
        sealed = await sealer.seal(texts);
      } catch (error) {
        throw new NoteSealingError(error);
      }
      const stored: NotesMap = {};
      for (const key of Object.keys(texts)) {
        const entry = isRecord(sealed) ? sealed[key] : undefined;
        // Never store a note in the clear because the answer lacks it.
        if (!isSealedEntry(entry)) throw new NoteSealingError(`no sealed value for ${key}`);
        stored[key] = entry;
      }
      return stored;
    },

    inOrder(task) {
      const result = lastTask.then(task, task);
      lastTask = result.catch(() => undefined);
      return result;
    },
  };
}
