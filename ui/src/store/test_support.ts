// Builds stores for tests: a native side whose every wrapper is a mock function, with the local
// data commands answered by a database in memory (so that a test sees every call and what it
// stored), a fixed clock, frames that pass at once, timers that follow Vitest's fake clock, no cloud
// project unless a test gives a cloud, and a logger that records instead of printing.
import { type Mock, vi } from "vitest";
import { backendPort } from "../cloud/backend_port";
import type { AccountKeyring, CloudPort, CloudSession } from "../cloud/cloud_port";
import { type MemoryBackend, memoryBackend } from "../cloud/memory_backend_for_tests";
import { type MemoryKeyring, memoryKeyring } from "../cloud/memory_keyring_for_tests";
import * as windowHost from "../host";
import { memoryStorage } from "../library/__tests__/memory_storage";
import { databaseData } from "../library/database_data";
import { activeScanOf } from "../library/library_view";
import type { LocalDatabase } from "../library/local_database";
import { type MemoryLocalDatabase, memoryLocalDatabase } from "../library/memory_local_database";
import { createNoteProtection, type NoteSealer } from "../library/note_protection";
import type { NotesMap, NoteTimes } from "../library/notes";
import type { ScanRecord } from "../library/records";
import { summaryOf } from "../library/records";
import type { AppStore } from "./app_state";
import { type AppStoreApi, createAppStore } from "./app_store";
import type { AppEnvironment, Host, Logger } from "./environment";

export { plugin, scan } from "../library/__tests__/fixtures";

/** The native side of a test: every wrapper a mock function. */
export type FakeHost = {
  [Name in keyof Host]: Host[Name] extends (...args: infer Args) => infer Result
    ? Mock<(...args: Args) => Result>
    : Host[Name];
};

/**
 * A native side whose wrappers answer undefined until told, except the path check, which answers
 * that no path exists: the check runs by itself whenever the shown scan changes.
 */
export function fakeHost(): FakeHost {
  const host = Object.fromEntries(
    Object.entries(windowHost).map(([name, value]) => [name, typeof value === "function" ? vi.fn() : value]),
  ) as FakeHost;
  host.findExistingPaths.mockImplementation(async (paths) => paths.map(() => false));
  return host;
}

/** The local data commands of the native side. */
const databaseCommands = [
  "readLocalDataStatus",
  "importLocalStorage",
  "readActiveScan",
  "readScanSummaries",
  "readScans",
  "readScanHistory",
  "changeScanHistory",
  "readNotes",
  "changeNotes",
  "readStoredValues",
  "writeStoredValue",
  "readRebuildPlan",
  "storeRebuildPlan",
] as const satisfies ReadonlyArray<keyof LocalDatabase & keyof FakeHost>;

/** Lets the fake native side's local data commands answer from the database. */
export function answerFrom(host: FakeHost, database: LocalDatabase): void {
  for (const name of databaseCommands) {
    (host[name] as Mock).mockImplementation((...args: unknown[]) =>
      (database[name] as (...args: unknown[]) => unknown)(...args),
    );
  }
}

/** What a test starts with in the local data, as the window stored it. */
export interface StoredData {
  history?: ScanRecord[];
  /** The stored active id; the first scan's when absent. */
  activeScanId?: string;
  /** Entries as stored: sealed texts, or the clear notes of a window without sealing. */
  notes?: NotesMap;
  noteUpdatedAt?: NoteTimes;
  /** Small values under their storage keys. */
  values?: Record<string, string>;
}

/** A database in memory that holds the data and is marked as having imported the local storage. */
export function databaseWith(stored: StoredData = {}): MemoryLocalDatabase {
  const history = stored.history ?? [];
  const values = { ...stored.values };
  const activeScanId = stored.activeScanId ?? history[0]?.id ?? "";
  if (activeScanId !== "") values["rackward-active-scan-id"] = activeScanId;
  return memoryLocalDatabase({
    scans: history.map((scan) => JSON.stringify(scan)),
    values,
    notes: stored.notes ?? {},
    noteUpdatedAt: stored.noteUpdatedAt ?? {},
    importedAt: "2025-01-01T00:00:00.000Z",
  });
}

/** The scans a database holds, whole, in history order. */
export function storedScans(database: MemoryLocalDatabase): ScanRecord[] {
  return database.contents().scans.map((record) => JSON.parse(record) as ScanRecord);
}

/** The active scan held whole, as the library view shows it. */
export function activeScan(state: AppStore): ScanRecord | undefined {
  return activeScanOf(state.library.heldScans, state.library.activeScanId);
}

export interface TestStore {
  store: AppStoreApi;
  /** The store's state now. */
  state(): AppStore;
  /** The local data as stored. */
  database: MemoryLocalDatabase;
  host: FakeHost;
  logged: Array<[string, unknown]>;
  logger: Logger;
  fetch: Mock<AppEnvironment["fetch"]>;
  /** The desktop clipboard; resolves unless a test says otherwise. */
  copyText: Mock<AppEnvironment["copyText"]>;
}

export const testTime = "2025-03-05T14:07:09.123Z";

export interface TestStoreOptions {
  stored?: StoredData;
  /** The database itself, for a window that restarts over the same data. */
  database?: MemoryLocalDatabase;
  /** What an earlier version left in the page's local storage. */
  earlierStorage?: Record<string, string>;
  /** The cloud, made with the test's logger and the account keys of the window. */
  cloud?: (logger: Logger, keys: AccountKeyring) => CloudPort;
  /** The account keys this computer holds; the first account's key when absent. */
  keyring?: MemoryKeyring;
  now?: () => Date;
  afterTwoFrames?: () => Promise<void>;
  noteSealer?: NoteSealer;
  /** The native side; a fresh fake when absent. */
  host?: FakeHost;
}

export function makeTestStore(options: TestStoreOptions = {}): TestStore {
  const database = options.database ?? databaseWith(options.stored);
  const logged: Array<[string, unknown]> = [];
  const logger: Logger = {
    log: (label, detail) => logged.push([label, detail]),
    warn: (label, detail) => logged.push([label, detail]),
    error: (label, detail) => logged.push([label, detail]),
  };
  const setTimer = (callback: () => void, milliseconds: number) => setTimeout(callback, milliseconds);
  const host = options.host ?? fakeHost();
  answerFrom(host, database);
  const fetch = vi.fn<AppEnvironment["fetch"]>();
  const earlierStorage = options.earlierStorage ? memoryStorage(options.earlierStorage) : null;
  const copyText = vi.fn<AppEnvironment["copyText"]>(async () => undefined);
  const keys = options.keyring ?? memoryKeyring({ "user-1": "key-1" });
  const env: AppEnvironment = {
    host,
    keys,
    data: databaseData(host, createNoteProtection(options.noteSealer ?? null), earlierStorage),
    cloud:
      options.cloud?.(logger, keys) ??
      backendPort({ connect: async () => null, sealer: keys, logger, setTimeout: setTimer }),
    now: options.now ?? (() => new Date(testTime)),
    afterTwoFrames: options.afterTwoFrames ?? (async () => undefined),
    setTimeout: setTimer,
    setInterval: (callback, milliseconds) => setInterval(callback, milliseconds),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
    fetch,
    copyText,
    logger,
  };
  const store = createAppStore({ env, siteUrl: "https://maker.example", supportEmail: "help@maker.example" });
  return { store, state: () => store.getState(), database, host, logged, logger, fetch, copyText };
}

/** Fields of some slices, as a test starts from them. */
export type Seed = { [Key in keyof AppStore]?: Partial<AppStore[Key]> };

/** Sets fields of some slices directly, for a test's starting point. */
export function seed(store: AppStoreApi, parts: Seed): void {
  store.setState((state) => {
    const next: Partial<Record<keyof AppStore, unknown>> = {};
    for (const key of Object.keys(parts) as Array<keyof AppStore>)
      next[key] = { ...state[key], ...parts[key] };
    return next as Partial<AppStore>;
  });
}

/** The library's fields of a history that is loaded, every scan held whole, the first one active. */
export function loadedHistory(history: ScanRecord[], activeScanId = history[0]?.id ?? "") {
  return { history: history.map(summaryOf), heldScans: history, activeScanId, historyLoaded: true };
}

/** A store whose history is the given scans, stored and held, the first one active. */
export function storeWithHistory(history: ScanRecord[], options: TestStoreOptions = {}): TestStore {
  const test = makeTestStore({ ...options, stored: { ...options.stored, history } });
  seed(test.store, { library: loadedHistory(history) });
  return test;
}

/** The cloud of a test: the port over an in-memory backend, sealing with the window's account keys. */
export function cloudOver(backend: MemoryBackend): (logger: Logger, keys: AccountKeyring) => CloudPort {
  return (logger, keys) => backendPort({ connect: async () => backend, sealer: keys, logger, setTimeout });
}

/** The account fields of a window signed in as `session`, with the account's notes key held here. */
export function signedInAs(session: CloudSession | null): Pick<AppStore["account"], "session" | "noteKey"> {
  return { session, noteKey: { userId: session?.userId ?? "", status: session ? "ready" : "unknown" } };
}

/** An in-memory backend with one account, signed in. */
export function signedInBackend(email = "me@example.com"): MemoryBackend {
  const backend = memoryBackend();
  backend.holdSession(backend.addAccount(email, "studio-secret"));
  return backend;
}

/** A promise and the functions that settle it, for answers that arrive when the test says. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((settle, fail) => {
    resolve = settle;
    reject = fail;
  });
  return { promise, resolve, reject };
}
