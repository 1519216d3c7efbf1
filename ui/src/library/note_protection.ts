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

/** What the native side says about notes that do not open, in sentences the window shows. */
export interface NoteKeyReport {
  /** Such as "2 reinstall notes cannot be opened. Rackward keeps them as they are."; empty when all open. */
  summary: string;
  reasons: string[];
  /** How to bring a missing key back; empty when no key is missing. */
  restore: string;
  /** What the user should know about the stored keys. */
  notices: string[];
}

/** Opening at start: the values, the notes to seal again with the newest key, and the report. */
export interface ReportedOpening {
  values: Record<string, string | null>;
  sealAgain: string[];
  report: NoteKeyReport;
}

/** Seals texts and opens sealed texts, each under its note key; the page never sees the key. */
export interface NoteSealer {
  seal(values: Record<string, string>): Promise<Record<string, string>>;
  /** null for a value that cannot be opened (another key, damaged, not sealed). */
  open(values: Record<string, string>): Promise<Record<string, string | null>>;
  /** Opens as `open` does, and says why the rest do not open; used for the notes at start. */
  openReporting?(values: Record<string, string>): Promise<ReportedOpening>;
}

/** Whether a report has anything to tell. */
export function reportHasNews(report: NoteKeyReport | undefined): report is NoteKeyReport {
  return report !== undefined && (report.summary !== "" || report.notices.length > 0);
}

/** The notes read from storage, and the keys of the entries that stayed sealed. */
export interface OpenedNotes {
  notes: NotesMap;
  unopenedKeys: string[];
  /** Keys of the entries that were stored in the clear, by an earlier version. */
  clearKeys: string[];
  /** Why nothing could be opened at all, such as an unreachable credential store. */
  failure?: unknown;
  /** Notes opened with an older key, to be stored again so that the newest key seals them. */
  sealAgain?: string[];
  /** Why notes do not open and how to bring their key back, when the native side says. */
  report?: NoteKeyReport;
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
  /** Seals texts as the notes are sealed (as they stand without a sealer); throws a `NoteSealingError`. */
  sealTexts(texts: Record<string, string>): Promise<Record<string, string>>;
  /** Opens texts sealed by `sealTexts`; null for one that does not open. */
  openTexts(texts: Record<string, string>): Promise<Record<string, string | null>>;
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
      let reported: ReportedOpening | undefined;
      if (sealer && Object.keys(sealed).length > 0) {
        try {
          if (sealer.openReporting) {
            reported = await sealer.openReporting(sealed);
            if (isRecord(reported?.values)) opened = reported.values;
          } else {
            const answer: unknown = await sealer.open(sealed);
            if (isRecord(answer)) opened = answer as Record<string, string | null>;
          }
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
      if (reported) {
        result.sealAgain = (Array.isArray(reported.sealAgain) ? reported.sealAgain : []).filter(
          (key) => key in notes,
        );
        if (isRecord(reported.report)) result.report = reported.report;
      }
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

    async sealTexts(texts) {
      if (!sealer || Object.keys(texts).length === 0) return { ...texts };
      let sealed: unknown;
      try {
        sealed = await sealer.seal(texts);
      } catch (error) {
        throw new NoteSealingError(error);
      }
      const stored: Record<string, string> = {};
      for (const key of Object.keys(texts)) {
        const entry = isRecord(sealed) ? sealed[key] : undefined;
        if (!isSealedEntry(entry)) throw new NoteSealingError(`no sealed value for ${key}`);
        stored[key] = entry;
      }
      return stored;
    },

    async openTexts(texts) {
      const opened: Record<string, string | null> = {};
      const sealed: Record<string, string> = {};
      for (const [key, text] of Object.entries(texts)) {
        if (isSealedEntry(text)) sealed[key] = text;
        else opened[key] = text;
      }
      if (!sealer) return { ...opened, ...Object.fromEntries(Object.keys(sealed).map((key) => [key, null])) };
      if (Object.keys(sealed).length === 0) return opened;
      let answer: unknown = {};
      try {
        answer = await sealer.open(sealed);
      } catch {
        answer = {};
      }
      for (const key of Object.keys(sealed)) {
        const text = isRecord(answer) ? answer[key] : undefined;
        opened[key] = typeof text === "string" ? text : null;
      }
      return opened;
    },
  };
}
