// The store's one way to the cloud account, in the application's terms: the session and its
// changes (signed in, signed out, password recovery), the account operations, and the syncs, each
// finishing with a status. The backend library and its types stay behind this port.
import type { NewAccountKey, WrappedAccountKey } from "../host";
import type { CloudNoteCopy, NoteOutcome, NoteUpload } from "../library/note_sync_state";
import type { RecoverySession } from "../library/opened_link";
import type { ScanDeletion, ScanOutcome, ScanUpload } from "../library/scan_sync_state";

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

/** A full sync: the changes made here to upload, and the source that asked for it (for the log). */
export interface FullSyncRequest extends SyncTarget {
  source: string;
  scans: ScanUpload[];
  scanDeletions: ScanDeletion[];
  notes: NoteUpload[];
}

/** A write or a sync that stopped because the user signed out meanwhile ends as "signed-out". */
export type CloudWriteResult =
  { status: "synced" } | { status: "signed-out" } | { status: "failed"; message: string };

/** A single note written: the cloud's answer to it, unless the write could not be made. */
export type NoteWriteResult =
  | { status: "answered"; outcome: NoteOutcome }
  | { status: "signed-out" }
  | { status: "failed"; message: string };

/**
 * A finished full sync: the cloud's answer to each change sent, the deletions it took, and every
 * row of the user, the notes opened (empty lists when the download failed).
 */
export type FullSyncResult =
  | {
      status: "synced";
      scanOutcomes: ScanOutcome[];
      deletedScans: string[];
      noteOutcomes: NoteOutcome[];
      scanRows: unknown[];
      noteCopies: CloudNoteCopy[];
    }
  | { status: "signed-out" }
  | { status: "failed"; message: string };

/** Seals note texts for the cloud and opens the cloud's, each bound to its note key. */
export interface CloudNoteSealer {
  seal(userId: string, values: Record<string, string>): Promise<Record<string, string>>;
  /** Each value opened, or null with the reason it does not open. */
  open(
    userId: string,
    values: Record<string, string>,
  ): Promise<{ values: Record<string, string | null>; unopened: Record<string, string> }>;
}

/**
 * The account notes keys that this computer holds (the native side's credential store): made,
 * unwrapped with the password or the recovery code, wrapped again, and used to seal and open.
 */
export interface AccountKeyring extends CloudNoteSealer {
  create(userId: string, password: string): Promise<NewAccountKey>;
  unlock(userId: string, password: string, wrapped: WrappedAccountKey): Promise<void>;
  unlockWithRecoveryCode(userId: string, recoveryCode: string, wrapped: WrappedAccountKey): Promise<void>;
  /** The key held here wrapped under a new password. */
  rewrap(userId: string, newPassword: string): Promise<WrappedAccountKey>;
  /** The key held here wrapped under a new recovery code, and that code. */
  replaceRecoveryCode(
    userId: string,
  ): Promise<{ recoveryWrappedKey: WrappedAccountKey; recoveryCode: string }>;
  has(userId: string): Promise<boolean>;
}

/** The account's notes key as the cloud keeps it: wrapped under the password and the recovery code. */
export interface CloudNoteKey {
  passwordWrapped: WrappedAccountKey;
  recoveryWrapped: WrappedAccountKey | null;
  /** The row's revision: a replacement names it. */
  revision: number;
}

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
  /** Takes a recovery link's code or session; answers the recovery session. Fails with the backend's error. */
  openRecoveryLink(link: { code: string } | { session: RecoverySession }): Promise<CloudSession | null>;
  /** Sets a new password for the signed-in user. */
  updatePassword(password: string): Promise<void>;
  /** Removes the session kept on this computer at once, whatever the backend may answer later. */
  forgetSession(): Promise<void>;
  /** Signs out at the backend; fails with "Sign out timed out." when no answer comes in time. */
  signOut(): Promise<void>;
  /** Whether the window and the backend still hold the target's session. */
  isSignedIn(target: SyncTarget): Promise<boolean>;
  /** Uploads the changes made here, then downloads every row of the user. */
  fullSync(request: FullSyncRequest): Promise<FullSyncResult>;
  /** Writes one note change for the user the backend holds; without one it ends as signed out. */
  writeNote(upload: NoteUpload): Promise<NoteWriteResult>;
  /** Marks one scan deleted; its row stays as a tombstone. */
  deleteScan(request: SyncTarget & ScanDeletion): Promise<CloudWriteResult>;
  /** The signed-in account's wrapped notes key, or null when it has none yet. */
  readNoteKey(): Promise<CloudNoteKey | null>;
  /** Stores the account's first wrapped notes key; "exists" when another computer stored one first. */
  storeNoteKey(key: Omit<CloudNoteKey, "revision">): Promise<"stored" | "exists">;
  /** Replaces wrapped forms from `revision`; false when another computer replaced them meanwhile. */
  replaceNoteKey(
    userId: string,
    revision: number,
    changes: Partial<Omit<CloudNoteKey, "revision">>,
  ): Promise<boolean>;
}

/** The text when the cloud's wrapped notes key is not in a form this version reads. */
export const unusableNoteKeyText =
  "The notes key kept in the cloud cannot be used: its form is not one this version reads.";

/** The text of an account operation while the build has no cloud project. */
export const noProjectText = "Cloud accounts are not available in this build.";
