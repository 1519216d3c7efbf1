// The store's one way to the cloud account, in the application's terms: the session and its
// changes (signed in, signed out, password recovery), the account operations, and the syncs, each
// finishing with a status. The backend library and its types stay behind this port.
import type { NoteRow, ScanRow } from "../library/cloud_rows";

/** The part of a backend session that the window holds: the user's id and e-mail address. */
export interface CloudSession {
  userId: string;
  email: string;
}

/** A change of the session as the backend reports it. */
export type AccountChange =
  /** A session began, was restored or was refreshed. */
  | { kind: "signed-in"; session: CloudSession }
  | { kind: "signed-out" }
  /** A password recovery link opened the page; the user is to choose a new password. */
  | { kind: "password-recovery"; session: CloudSession | null };

/** The session kept from an earlier run, as found at start. */
export type RestoredSession =
  /** The build names no usable cloud project: the window stays local. */
  { status: "no-project" } | { status: "restored"; session: CloudSession | null } | { status: "failed" };

/** Whom a sync is for: the session it started with, and whether the window still holds it. */
export interface SyncTarget {
  session: CloudSession;
  isCurrent(): boolean;
}

/** A full sync: the rows to upload, and the source that asked for it (for the log). */
export interface FullSyncRequest extends SyncTarget {
  source: string;
  scanRows: ScanRow[];
  noteRows: NoteRow[];
}

/**
 * One note row to write: a saved note, or the tombstone of a deleted one. It is written for the user
 * whom the backend holds at that moment, whatever the row names.
 */
export interface NoteWrite {
  kind: "note" | "deletion";
  row: NoteRow;
}

/** A write or a sync that stopped because the user signed out meanwhile ends as "signed-out". */
export type CloudWriteResult =
  { status: "synced" } | { status: "signed-out" } | { status: "failed"; message: string };

/** A finished full sync: the user's downloaded rows (empty lists when the download failed). */
export type FullSyncResult =
  | { status: "synced"; scanRows: unknown[]; noteRows: unknown[] }
  | { status: "signed-out" }
  | { status: "failed"; message: string };

/** Log lines carry counts, ids, keys, the source and error messages only. */
export interface CloudLogger {
  log(label: string, detail?: unknown): void;
  warn(label: string, detail?: unknown): void;
  error(label: string, detail?: unknown): void;
}

export interface CloudPort {
  restoreSession(): Promise<RestoredSession>;
  /** Calls `listener` for every change of the session, for the life of the page. */
  watchAccount(listener: (change: AccountChange) => void): Promise<void>;
  /** The new session, or none when the address must be confirmed first. Fails with the backend's error. */
  signUp(email: string, password: string): Promise<CloudSession | null>;
  signIn(email: string, password: string): Promise<CloudSession | null>;
  /** Asks for a password reset mail whose link leads to `redirectTo`. */
  requestPasswordReset(email: string, redirectTo: string): Promise<void>;
  /** Sets a new password for the signed-in user. */
  updatePassword(password: string): Promise<void>;
  /** Signs out at the backend; fails with "Sign out timed out." when no answer comes in time. */
  signOut(): Promise<void>;
  /** Whether the window and the backend still hold the target's session. */
  isSignedIn(target: SyncTarget): Promise<boolean>;
  /** Uploads the rows, then downloads every row of the user. */
  fullSync(request: FullSyncRequest): Promise<FullSyncResult>;
  /** Writes one note row; without a session at the backend it ends as signed out. */
  writeNote(request: NoteWrite): Promise<CloudWriteResult>;
  /** Marks one scan deleted at `time`; its row stays as a tombstone. */
  deleteScan(request: SyncTarget & { scanId: string; time: string }): Promise<CloudWriteResult>;
}

/** The text of an account operation while the build has no cloud project. */
export const noProjectText = "Cloud accounts are not available in this build.";
