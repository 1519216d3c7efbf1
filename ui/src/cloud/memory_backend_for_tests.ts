// A cloud backend in memory for tests: accounts, one session, and the two tables with the rules of
// the hosted project (a row belongs to the signed-in user, or the write is refused as row-level
// security refuses it). A test sees every call, and can hold one up or fail it.
import type { NoteRow, ScanRow } from "../library/cloud_rows";
import type { CloudBackend } from "./backend";
import type { AccountChange, CloudSession } from "./cloud_port";

export type BackendOperation = Exclude<keyof CloudBackend, "watchSession">;

export interface MemoryBackend extends CloudBackend {
  /** Every call so far, by operation name, in order. */
  calls: BackendOperation[];
  /** Runs before every call; what it throws, the call throws. Replace it to hold up or fail calls. */
  beforeCall: (operation: BackendOperation) => void | Promise<void>;
  scans: ScanRow[];
  notes: NoteRow[];
  /** Makes `email` an account with `password`, and answers its session. */
  addAccount(email: string, password: string): CloudSession;
  /** Holds `session` as the backend's session, or none, and tells the watchers. */
  holdSession(session: CloudSession | null, change?: AccountChange): void;
  /** The session the backend holds now. */
  heldSession(): CloudSession | null;
}

const refusedByPolicy = () => new Error('new row violates row-level security policy for table "notes"');

export function memoryBackend(): MemoryBackend {
  const accounts = new Map<string, { password: string; session: CloudSession }>();
  const listeners = new Set<(change: AccountChange) => void>();
  let session: CloudSession | null = null;

  const backend: MemoryBackend = {
    calls: [],
    beforeCall: () => undefined,
    scans: [],
    notes: [],
    addAccount(email, password) {
      const made = { userId: `user-${accounts.size + 1}`, email };
      accounts.set(email, { password, session: made });
      return made;
    },
    holdSession(next, change) {
      session = next;
      const told: AccountChange =
        change ?? (next ? { kind: "signed-in", session: next } : { kind: "signed-out" });
      for (const listener of listeners) listener(told);
    },
    heldSession: () => session,

    signUp: async (email, password) => {
      await called("signUp");
      if (accounts.has(email)) throw new Error("User already registered");
      backend.holdSession(backend.addAccount(email, password));
      return session;
    },
    signIn: async (email, password) => {
      await called("signIn");
      const account = accounts.get(email);
      if (!account || account.password !== password) throw new Error("Invalid login credentials");
      backend.holdSession(account.session);
      return session;
    },
    requestPasswordReset: async () => {
      await called("requestPasswordReset");
    },
    updatePassword: async () => {
      await called("updatePassword");
      if (!session) throw new Error("Auth session missing!");
    },
    signOut: async () => {
      await called("signOut");
      backend.holdSession(null);
    },
    currentSession: async () => {
      await called("currentSession");
      return session;
    },
    watchSession(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    upsertScans: async (rows) => {
      await called("upsertScans");
      backend.scans = upserted(backend.scans, ownRows(rows), (row) => row.local_scan_id);
      return rows.length;
    },
    upsertNotes: async (rows) => {
      await called("upsertNotes");
      backend.notes = upserted(backend.notes, ownRows(rows), (row) => row.note_key);
      return rows.length;
    },
    downloadScans: async () => {
      await called("downloadScans");
      return backend.scans
        .filter((row) => row.user_id === signedInUser())
        .sort((a, b) => b.scanned_at.localeCompare(a.scanned_at));
    },
    downloadNotes: async () => {
      await called("downloadNotes");
      return backend.notes.filter((row) => row.user_id === signedInUser());
    },
    markScanDeleted: async (userId, scanId, time) => {
      await called("markScanDeleted");
      const user = signedInUser();
      backend.scans = backend.scans.map((row) =>
        row.user_id === user && row.user_id === userId && row.local_scan_id === scanId
          ? { ...row, deleted_at: time, updated_at: time }
          : row,
      );
    },
  };

  async function called(operation: BackendOperation) {
    backend.calls.push(operation);
    await backend.beforeCall(operation);
  }

  function signedInUser(): string {
    if (!session) throw new Error("JWT expired");
    return session.userId;
  }

  function ownRows<Row extends { user_id: string }>(rows: Row[]): Row[] {
    const user = signedInUser();
    if (rows.some((row) => row.user_id !== user)) throw refusedByPolicy();
    return rows.map((row) => structuredClone(row));
  }

  function upserted<Row extends { user_id: string }>(table: Row[], rows: Row[], keyOf: (row: Row) => string) {
    const written = new Set(rows.map((row) => `${row.user_id}/${keyOf(row)}`));
    return [...table.filter((row) => !written.has(`${row.user_id}/${keyOf(row)}`)), ...rows];
  }

  return backend;
}
