// The texts of the cloud sync status line, and how an error of the cloud is read: its message, and
// whether it means that the user is no longer signed in.
import { formatDisplayTime } from "./display_time";
import { isRecord } from "./values";

export const syncStatusTexts = Object.freeze({
  signedInSyncing: "Signed in. Syncing local data...",
  syncing: "Syncing...",
  paused: "Cloud sync paused. Local data is still safe.",
  signInForNotes: "Sign in to sync notes to the cloud.",
  signInForDeletedNotes: "Sign in to sync deleted notes to the cloud.",
  scanDeleteFailed: "Scan was deleted locally. Cloud sync will catch up after sign-in.",
});

/** "Synced " with the display time of `time`: a full sync or a cloud scan delete that succeeded. */
export function syncedText(time: string): string {
  return `Synced ${formatDisplayTime(time)}.`;
}

/** A single-note sync that succeeded; a note without content went up as a deletion. */
export function noteSyncedText(time: string, hadContent: boolean): string {
  return `${hadContent ? "Note synced" : "Deleted note synced"} ${formatDisplayTime(time)}.`;
}

/** A note-deletion sync that succeeded. */
export function deletedNoteSyncedText(time: string): string {
  return `Deleted note synced ${formatDisplayTime(time)}.`;
}

export function noteSyncFailedText(error: unknown): string {
  return `Note saved locally, but cloud sync failed: ${errorMessage(error)}`;
}

export function noteDeleteFailedText(error: unknown): string {
  return `Note was deleted locally, but cloud delete failed: ${errorMessage(error)}`;
}

/** What a sync leaves to the user: changes made on two computers, and changes the cloud refused. */
export interface SyncTrouble {
  noteConflicts: number;
  scanConflicts: number;
  /** The cloud's refusal of each note it would not take (too large), as it words it. */
  refusedNotes: string[];
  refusedScans: string[];
  /** This computer does not hold the account's notes key: the notes stay here. */
  notesLocked: boolean;
}

export const noSyncTrouble: SyncTrouble = Object.freeze({
  noteConflicts: 0,
  scanConflicts: 0,
  refusedNotes: [],
  refusedScans: [],
  notesLocked: false,
});

/** The notes wait on this computer until it holds the account's notes key. */
export const noteKeyMissingSyncText =
  "Reinstall notes stay on this computer until you unlock your cloud notes with your password.";

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** The line about changes made on this computer and another one; empty when there are none. */
export function conflictsText(noteConflicts: number, scanConflicts: number): string {
  const parts: string[] = [];
  if (noteConflicts > 0) parts.push(counted(noteConflicts, "reinstall note", "reinstall notes"));
  if (scanConflicts > 0) parts.push(counted(scanConflicts, "scan", "scans"));
  if (parts.length === 0) return "";
  const one = noteConflicts + scanConflicts === 1;
  return `${parts.join(" and ")} ${one ? "was" : "were"} changed on another computer too. Choose which ${
    one ? "version" : "versions"
  } to keep.`;
}

function refusedText(messages: readonly string[], one: string, many: string): string {
  const count = messages.length;
  return `${messages[0]} ${counted(count, one, many)} ${count === 1 ? "stays" : "stay"} on this computer only.`;
}

/**
 * The sync status after a full sync that went through: "Synced " and the time, or what waits for
 * the user's choice instead; then what the cloud refused, which stays on this computer.
 */
export function fullSyncText(time: string, trouble: SyncTrouble): string {
  const parts = [conflictsText(trouble.noteConflicts, trouble.scanConflicts) || syncedText(time)];
  if (trouble.refusedNotes.length > 0) parts.push(refusedText(trouble.refusedNotes, "note", "notes"));
  if (trouble.refusedScans.length > 0) parts.push(refusedText(trouble.refusedScans, "scan", "scans"));
  if (trouble.notesLocked) parts.push(noteKeyMissingSyncText);
  return parts.join(" ");
}

/** An error's own message, or the error as text when it has none. */
export function errorMessage(error: unknown): string {
  if (isRecord(error) || error instanceof Error) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return String(error);
}

/** An error's own message when it has one; otherwise undefined, so that the caller's text stands. */
export function ownMessage(error: unknown): string | undefined {
  if (isRecord(error) || error instanceof Error) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === "string" && message.trim() !== "") return message;
  }
  return undefined;
}

const signedOutMarks = [
  "row-level security",
  "violates row-level security",
  "jwt",
  "unauthorized",
  "not authenticated",
  "invalid token",
];

/** Whether an error's message says that the request no longer had a signed-in user behind it. */
export function messageSaysSignedOut(error: unknown): boolean {
  const message = errorMessage(error).toLowerCase();
  return signedOutMarks.some((mark) => message.includes(mark));
}
