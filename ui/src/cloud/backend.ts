// The hosted backend as the cloud operations use it: accounts and the tables `scans`, `notes` and
// `note_keys`, whose rows row-level security limits to the signed-in user. Notes and scans are
// written through the checked writes `save_notes` and `save_scans`, which write a row only while it
// is at the revision the client saw. Each operation answers with its result or throws the
// backend's error as it stands.
import type { RecoverySession } from "../library/opened_link";
import type { AccountChange, CloudSession } from "./cloud_port";

/** One change of `save_notes`: the sealed note, or a deletion, from the revision last seen. */
export type NoteChangeRow =
  | { note_key: string; note: string; base_revision: number | null }
  | { note_key: string; deleted: true; base_revision: number | null };

/** One change of `save_scans`: the scan's columns, or a deletion, from the revision last seen. */
export type ScanChangeRow =
  | {
      local_scan_id: string;
      machine_name: string;
      platform: string;
      scanned_at?: string;
      plugin_count: number;
      scan_json: unknown;
      base_revision: number | null;
    }
  | { local_scan_id: string; deleted: true; base_revision: number | null };

/** The answer to one change: "saved" with the row as now stored, or "conflict" with the cloud's copy. */
export interface SavedRow {
  outcome: string;
  revision: number;
  updated_at: string;
  deleted_at: string | null;
  [column: string]: unknown;
}

/** The user's row of `note_keys`: the account's notes key wrapped under the password and the recovery code. */
export interface NoteKeyRow {
  password_wrapped: string;
  recovery_wrapped: string | null;
  revision: number;
}

export interface CloudBackend {
  signUp(email: string, password: string): Promise<CloudSession | null>;
  signIn(email: string, password: string): Promise<CloudSession | null>;
  requestPasswordReset(email: string, redirectTo: string): Promise<void>;
  updatePassword(password: string): Promise<void>;
  signOut(): Promise<void>;
  /** The session the backend client holds now, or none. */
  currentSession(): Promise<CloudSession | null>;
  /** Exchanges a recovery link's one-time code for the recovery session; the session, or an error. */
  exchangeRecoveryCode(code: string): Promise<CloudSession | null>;
  /** Holds the session a recovery link carried; the session, or an error. */
  holdRecoverySession(session: RecoverySession): Promise<CloudSession | null>;
  /**
   * Removes the session kept on this computer, without the network, so that no restart restores
   * it; the next `signOut` still ends it at the server.
   */
  forgetSession(): Promise<void>;
  /** Calls `listener` for every change of the session; answers the function that ends the watch. */
  watchSession(listener: (change: AccountChange) => void): () => void;

  /** Writes note changes in one transaction; one answer row per change, in order. */
  saveNotes(changes: NoteChangeRow[]): Promise<SavedRow[]>;
  /** Writes scan changes in one transaction; one answer row per change, in order. */
  saveScans(changes: ScanChangeRow[]): Promise<SavedRow[]>;
  /** Every scan row of the user, tombstones too, newest scan first. */
  downloadScans(): Promise<unknown[]>;
  /** Every note row of the user, tombstones too. */
  downloadNotes(): Promise<unknown[]>;

  /** The user's wrapped notes key, or null when the account has none yet. */
  readNoteKey(): Promise<NoteKeyRow | null>;
  /** Stores the first wrapped notes key; "exists" when another computer stored one first. */
  insertNoteKey(
    row: Pick<NoteKeyRow, "password_wrapped" | "recovery_wrapped">,
  ): Promise<"inserted" | "exists">;
  /** Replaces wrapped forms while the row is at `revision`; false when it was replaced meanwhile. */
  updateNoteKey(
    userId: string,
    revision: number,
    changes: Partial<Pick<NoteKeyRow, "password_wrapped" | "recovery_wrapped">>,
  ): Promise<boolean>;
}
