// The hosted backend as the cloud operations use it: accounts and the two tables, `scans` and
// `notes`, whose rows row-level security limits to the signed-in user. Each operation answers
// with its result or throws the backend's error as it stands.
import type { NoteRow, ScanRow } from "../library/cloud_rows";
import type { AccountChange, CloudSession } from "./cloud_port";

export interface CloudBackend {
  signUp(email: string, password: string): Promise<CloudSession | null>;
  signIn(email: string, password: string): Promise<CloudSession | null>;
  requestPasswordReset(email: string, redirectTo: string): Promise<void>;
  updatePassword(password: string): Promise<void>;
  signOut(): Promise<void>;
  /** The session the backend client holds now, or none. */
  currentSession(): Promise<CloudSession | null>;
  /** Calls `listener` for every change of the session; answers the function that ends the watch. */
  watchSession(listener: (change: AccountChange) => void): () => void;

  /** Inserts or replaces scan rows by (user, local scan id); answers how many were written. */
  upsertScans(rows: ScanRow[]): Promise<number>;
  /** Inserts or replaces note rows by (user, note key); answers how many were written. */
  upsertNotes(rows: NoteRow[]): Promise<number>;
  /** Every scan row of the user, tombstones too, newest scan first. */
  downloadScans(): Promise<unknown[]>;
  /** Every note row of the user, tombstones too. */
  downloadNotes(): Promise<unknown[]>;
  /** Marks the user's scan row deleted at `time`. */
  markScanDeleted(userId: string, scanId: string, time: string): Promise<void>;
}
