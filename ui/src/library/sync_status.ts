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
