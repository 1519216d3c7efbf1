// Note changes on their way to the cloud and the cloud's notes on their way back: each note sealed
// for the cloud and checked against the size the cloud takes before it is sent, the checked write,
// and the cloud's copies opened. A conflict whose cloud copy says what the note here says is no
// conflict (an earlier version's clear row of the same note): it is written again from the cloud's
// revision, which seals the clear row in its place.
import type { CloudNoteCopy, NoteOutcome, NoteUpload } from "../library/note_sync_state";
import { isRecord, numberOf, textOf } from "../library/values";
import type { CloudBackend, NoteChangeRow, SavedRow } from "./backend";
import type { CloudNoteSealer } from "./cloud_port";

/** The most bytes a sealed note may have in the cloud (a note of 64 KB, sealed and encoded). */
export const largestSealedNote = 98_304;

/** The text the cloud refuses a larger note with, shown as it stands. */
export const noteTooLargeText = "A note can hold at most 64 KB in the cloud.";

/** A time as the window keeps times: ISO 8601 in UTC with milliseconds; unreadable ones as they stand. */
export function isoTime(value: unknown): string {
  const text = textOf(value);
  const milliseconds = Date.parse(text);
  return Number.isNaN(milliseconds) ? text : new Date(milliseconds).toISOString();
}

const byteLength = (text: string) => new TextEncoder().encode(text).length;

/** The cloud's note rows opened: each note's cloud form in the clear, or why it does not open. */
export async function openNoteRows(
  sealer: CloudNoteSealer,
  userId: string,
  rows: readonly unknown[],
): Promise<CloudNoteCopy[]> {
  const live: Record<string, string> = {};
  for (const row of rows)
    if (isRecord(row) && !row.deleted_at && textOf(row.note) !== "")
      live[textOf(row.note_key)] = textOf(row.note);
  let opened: Awaited<ReturnType<CloudNoteSealer["open"]>> = { values: {}, unopened: {} };
  // Without the account's key here, every sealed copy stays unopened; the notes here stay as they are.
  if (Object.keys(live).length > 0)
    opened = await sealer.open(userId, live).catch(() => ({ values: {}, unopened: {} }));
  const copies: CloudNoteCopy[] = [];
  for (const row of rows) {
    if (!isRecord(row)) continue;
    const key = textOf(row.note_key);
    if (key === "") continue;
    const deleted = Boolean(row.deleted_at);
    const copy = { key, deleted, revision: numberOf(row.revision) ?? 0, updatedAt: isoTime(row.updated_at) };
    const value = opened.values[key];
    if (deleted || !(key in live)) copies.push({ ...copy, text: deleted ? null : "", sealing: "sealed" });
    else if (typeof value === "string") copies.push({ ...copy, text: value, sealing: "sealed" });
    else if (opened.unopened[key] === "not-sealed")
      copies.push({ ...copy, text: live[key] ?? "", sealing: "clear" });
    else copies.push({ ...copy, text: null, sealing: "unreadable" });
  }
  return copies;
}

/** The checked write of the changes, each answer read back as an outcome in the window's terms. */
async function saveChanges(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  userId: string,
  changes: ReadonlyArray<{ upload: NoteUpload; row: NoteChangeRow }>,
): Promise<NoteOutcome[]> {
  if (changes.length === 0) return [];
  const answers: SavedRow[] = await backend.saveNotes(changes.map(({ row }) => row));
  const conflictRows = answers.filter((answer) => answer.outcome === "conflict");
  const copies = await openNoteRows(sealer, userId, conflictRows);
  return changes.map(({ upload }, index): NoteOutcome => {
    const answer = answers[index];
    if (answer?.outcome === "saved")
      return {
        key: upload.key,
        outcome: "saved",
        revision: answer.revision,
        updatedAt: isoTime(answer.updated_at),
      };
    const copy = copies.find((candidate) => candidate.key === upload.key);
    if (!copy) throw new Error(`The cloud gave no answer for the note ${upload.key}.`);
    return { key: upload.key, outcome: "conflict", copy };
  });
}

/**
 * Sends note changes in one checked write and answers one outcome per change, in order. A note
 * too large for the cloud is not sent (one would fail the whole write) and answers "too-large".
 */
export async function uploadNotes(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  userId: string,
  uploads: readonly NoteUpload[],
): Promise<NoteOutcome[]> {
  const texts: Record<string, string> = {};
  for (const upload of uploads) if (upload.text !== null) texts[upload.key] = upload.text;
  const sealed = Object.keys(texts).length > 0 ? await sealer.seal(userId, texts) : {};
  const outcomes = new Map<string, NoteOutcome>();
  const changes: Array<{ upload: NoteUpload; row: NoteChangeRow }> = [];
  for (const upload of uploads) {
    const { key, baseRevision } = upload;
    if (upload.text === null) {
      changes.push({ upload, row: { note_key: key, deleted: true, base_revision: baseRevision } });
      continue;
    }
    const note = sealed[key];
    // Never send a note in the clear because the sealing left it out.
    if (typeof note !== "string") throw new Error(`The note ${key} could not be sealed for the cloud.`);
    if (byteLength(note) > largestSealedNote)
      outcomes.set(key, { key, outcome: "too-large", message: noteTooLargeText });
    else changes.push({ upload, row: { note_key: key, note, base_revision: baseRevision } });
  }
  const answered = await saveChanges(backend, sealer, userId, changes);
  // The same note on both sides is no conflict: it is written again over the cloud's revision.
  const again: Array<{ upload: NoteUpload; row: NoteChangeRow }> = [];
  changes.forEach((change, index) => {
    const outcome = answered[index];
    if (outcome?.outcome !== "conflict") return;
    const { copy } = outcome;
    if (copy.deleted || copy.sealing === "unreadable" || copy.text !== change.upload.text) return;
    again.push({ upload: change.upload, row: { ...change.row, base_revision: copy.revision } });
  });
  const rewritten = await saveChanges(backend, sealer, userId, again);
  for (const outcome of [...answered, ...rewritten]) outcomes.set(outcome.key, outcome);
  return uploads.flatMap((upload) => {
    const outcome = outcomes.get(upload.key);
    return outcome ? [outcome] : [];
  });
}
