// A cloud backend in memory for tests: accounts, one session, and the tables with the rules of the
// hosted project: a row belongs to the signed-in user (or the request is refused as row-level
// security refuses it), the checked writes write a row only at the revision the client saw, and the
// server's clock stamps every write. A test sees every call, and can hold one up or fail it.
import type { NoteRow, ScanRow } from "../library/cloud_rows";
import type { CloudBackend, NoteChangeRow, NoteKeyRow, SavedRow, ScanChangeRow } from "./backend";
import type { AccountChange, CloudSession } from "./cloud_port";

export type BackendOperation = Exclude<keyof CloudBackend, "watchSession">;

/** A stored note row, with the revision the database raises on each write. */
export type StoredNoteRow = NoteRow & { revision: number };
export type StoredScanRow = ScanRow & { revision: number };

export interface MemoryBackend extends CloudBackend {
  /** Every call so far, by operation name, in order. */
  calls: BackendOperation[];
  /** Runs before every call; what it throws, the call throws. Replace it to hold up or fail calls. */
  beforeCall: (operation: BackendOperation) => void | Promise<void>;
  scans: StoredScanRow[];
  notes: StoredNoteRow[];
  /** The wrapped notes key of each user id. */
  noteKeys: Map<string, NoteKeyRow>;
  /** The server's clock: the time each write is stamped with. */
  serverTime: () => string;
  /** Makes `email` an account with `password`, and answers its session. */
  addAccount(email: string, password: string): CloudSession;
  /** Holds `session` as the backend's session, or none, and tells the watchers. */
  holdSession(session: CloudSession | null, change?: AccountChange): void;
  /** The session the backend holds now. */
  heldSession(): CloudSession | null;
  /** Writes a note row as another computer would: the next revision, at the server's time. */
  writeNoteAsOther(userId: string, key: string, note: string, deleted?: boolean): StoredNoteRow;
  /** Writes a scan row as another computer would. */
  writeScanAsOther(row: ScanRow): StoredScanRow;
}

/** A clock that moves one second on with every reading, from a fixed start. */
export function steppingClock(start = "2025-03-05T15:00:00.000Z"): () => string {
  let next = Date.parse(start);
  return () => {
    const time = new Date(next).toISOString();
    next += 1000;
    return time;
  };
}

export function memoryBackend(): MemoryBackend {
  const accounts = new Map<string, { password: string; session: CloudSession }>();
  const listeners = new Set<(change: AccountChange) => void>();
  let session: CloudSession | null = null;

  function storeNote(userId: string, key: string, note: string, deleted: boolean): StoredNoteRow {
    const held = backend.notes.find((row) => row.user_id === userId && row.note_key === key);
    const time = backend.serverTime();
    const row: StoredNoteRow = {
      user_id: userId,
      note_key: key,
      note: deleted ? "" : note,
      updated_at: time,
      deleted_at: deleted ? time : null,
      revision: (held?.revision ?? 0) + 1,
    };
    backend.notes = [...backend.notes.filter((stored) => stored !== held), row];
    return row;
  }

  function storeScan(row: ScanRow): StoredScanRow {
    const held = backend.scans.find(
      (stored) => stored.user_id === row.user_id && stored.local_scan_id === row.local_scan_id,
    );
    const time = backend.serverTime();
    const stored: StoredScanRow = {
      ...structuredClone(row),
      updated_at: time,
      deleted_at: row.deleted_at ? time : null,
      revision: (held?.revision ?? 0) + 1,
    };
    backend.scans = [...backend.scans.filter((entry) => entry !== held), stored];
    return stored;
  }

  const answerOf = <Row extends { revision: number; updated_at: string; deleted_at: string | null }>(
    outcome: string,
    row: Row,
  ): SavedRow => ({ ...structuredClone(row), outcome });

  /** A deletion, as the checked writes read it: `deleted` is true, not merely there. */
  function isDeletion<Change extends NoteChangeRow | ScanChangeRow>(
    change: Change,
  ): change is Extract<Change, { deleted: true }> {
    return "deleted" in change && (change as { deleted: unknown }).deleted === true;
  }

  function saveNote(userId: string, change: NoteChangeRow): SavedRow {
    const deleted = isDeletion(change);
    const note = "note" in change ? change.note : "";
    const held = backend.notes.find((row) => row.user_id === userId && row.note_key === change.note_key);
    if (held && held.note === note && (held.deleted_at !== null) === deleted) return answerOf("saved", held);
    if (held && held.revision !== change.base_revision) return answerOf("conflict", held);
    return answerOf("saved", storeNote(userId, change.note_key, note, deleted));
  }

  function saveScan(userId: string, change: ScanChangeRow): SavedRow {
    const held = backend.scans.find(
      (row) => row.user_id === userId && row.local_scan_id === change.local_scan_id,
    );
    const deleted = isDeletion(change);
    const wanted: ScanRow = held
      ? { ...held, deleted_at: deleted ? "deleted" : null }
      : {
          user_id: userId,
          local_scan_id: change.local_scan_id,
          machine_name: "",
          platform: "",
          scanned_at: "",
          updated_at: "",
          deleted_at: deleted ? "deleted" : null,
          plugin_count: 0,
          scan_json: { plugins: [] },
        };
    if (!isDeletion(change)) {
      Object.assign(wanted, {
        machine_name: change.machine_name,
        platform: change.platform,
        scanned_at: change.scanned_at ?? wanted.scanned_at,
        plugin_count: change.plugin_count,
        scan_json: change.scan_json,
      });
    }
    const same =
      held &&
      JSON.stringify([
        held.machine_name,
        held.platform,
        held.scanned_at,
        held.plugin_count,
        held.scan_json,
      ]) ===
        JSON.stringify([
          wanted.machine_name,
          wanted.platform,
          wanted.scanned_at,
          wanted.plugin_count,
          wanted.scan_json,
        ]) &&
      (held.deleted_at !== null) === deleted;
    if (held && same) return answerOf("saved", held);
    if (held && held.revision !== change.base_revision) return answerOf("conflict", held);
    const { revision: _, ...row } = wanted as StoredScanRow;
    return answerOf("saved", storeScan(row));
  }

  const backend: MemoryBackend = {
    calls: [],
    beforeCall: () => undefined,
    scans: [],
    notes: [],
    noteKeys: new Map(),
    serverTime: steppingClock(),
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
    writeNoteAsOther: (userId, key, note, deleted = false) => storeNote(userId, key, note, deleted),
    writeScanAsOther: (row) => storeScan(row),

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
    updatePassword: async (password) => {
      await called("updatePassword");
      if (!session) throw new Error("Auth session missing!");
      const held = [...accounts.values()].find((account) => account.session.userId === session?.userId);
      if (held) held.password = password;
    },
    signOut: async () => {
      await called("signOut");
      backend.holdSession(null);
    },
    exchangeRecoveryCode: async (code) => {
      await called("exchangeRecoveryCode");
      const account = [...accounts.values()].find((held) => `code-for-${held.session.userId}` === code);
      if (!account) throw new Error("invalid flow state, no valid flow state found");
      backend.holdSession(account.session, { kind: "password-recovery", session: account.session });
      return session;
    },
    holdRecoverySession: async (recovery) => {
      await called("holdRecoverySession");
      const account = [...accounts.values()].find((held) => held.session.userId === recovery.access_token);
      if (!account) throw new Error("Invalid Refresh Token: Refresh Token Not Found");
      backend.holdSession(account.session);
      return session;
    },
    // The session is kept on this computer only by the real client; nothing to remove here.
    forgetSession: async () => undefined,
    currentSession: async () => {
      await called("currentSession");
      return session;
    },
    watchSession(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    saveNotes: async (changes) => {
      await called("saveNotes");
      const user = signedInUser();
      return changes.map((change) => saveNote(user, change));
    },
    saveScans: async (changes) => {
      await called("saveScans");
      const user = signedInUser();
      return changes.map((change) => saveScan(user, change));
    },
    downloadScans: async () => {
      await called("downloadScans");
      const user = signedInUser();
      return structuredClone(
        backend.scans
          .filter((row) => row.user_id === user)
          .sort((a, b) => b.scanned_at.localeCompare(a.scanned_at)),
      );
    },
    downloadNotes: async () => {
      await called("downloadNotes");
      const user = signedInUser();
      return structuredClone(backend.notes.filter((row) => row.user_id === user));
    },
    readNoteKey: async () => {
      await called("readNoteKey");
      return structuredClone(backend.noteKeys.get(signedInUser()) ?? null);
    },
    insertNoteKey: async (row) => {
      await called("insertNoteKey");
      const user = signedInUser();
      if (backend.noteKeys.has(user)) return "exists";
      backend.noteKeys.set(user, { ...structuredClone(row), revision: 1 });
      return "inserted";
    },
    updateNoteKey: async (userId, revision, changes) => {
      await called("updateNoteKey");
      const held = backend.noteKeys.get(signedInUser());
      if (userId !== signedInUser() || held?.revision !== revision) return false;
      backend.noteKeys.set(userId, { ...held, ...structuredClone(changes), revision: revision + 1 });
      return true;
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

  return backend;
}
