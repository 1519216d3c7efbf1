// Builds stores for tests: a native side whose every wrapper is a mock function, memory storage, a
// fixed clock, frames that pass at once, timers that follow Vitest's fake clock, no cloud project
// unless a test gives a cloud, and a logger that records instead of printing.
import { type Mock, vi } from "vitest";
import { backendPort } from "../cloud/backend_port";
import type { AccountKeyring, CloudPort, CloudSession } from "../cloud/cloud_port";
import { type MemoryBackend, memoryBackend } from "../cloud/memory_backend_for_tests";
import { type MemoryKeyring, memoryKeyring } from "../cloud/memory_keyring_for_tests";
import * as windowHost from "../host";
import { memoryStorage } from "../library/__tests__/memory_storage";
import { localStorageData } from "../library/local_storage_data";
import { createNoteProtection, type NoteSealer } from "../library/note_protection";
import type { ScanRecord } from "../library/records";
import type { AppStore } from "./app_state";
import { type AppStoreApi, createAppStore } from "./app_store";
import type { AppEnvironment, Host, Logger } from "./environment";

export { plugin, scan } from "../library/__tests__/fixtures";

/** The native side of a test: every wrapper a mock function that answers undefined until told. */
export type FakeHost = {
  [Name in keyof Host]: Host[Name] extends (...args: infer Args) => infer Result
    ? Mock<(...args: Args) => Result>
    : Host[Name];
};

export function fakeHost(): FakeHost {
  return Object.fromEntries(
    Object.entries(windowHost).map(([name, value]) => [name, typeof value === "function" ? vi.fn() : value]),
  ) as FakeHost;
}

export interface TestStore {
  store: AppStoreApi;
  /** The store's state now. */
  state(): AppStore;
  storage: ReturnType<typeof memoryStorage>;
  host: FakeHost;
  logged: Array<[string, unknown]>;
  logger: Logger;
  fetch: Mock<AppEnvironment["fetch"]>;
}

export const testTime = "2025-03-05T14:07:09.123Z";

export interface TestStoreOptions {
  stored?: Record<string, string>;
  /** The local storage itself, for a window that restarts over the same storage. */
  storage?: ReturnType<typeof memoryStorage>;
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
  const storage = options.storage ?? memoryStorage(options.stored ?? {});
  const logged: Array<[string, unknown]> = [];
  const logger: Logger = {
    log: (label, detail) => logged.push([label, detail]),
    warn: (label, detail) => logged.push([label, detail]),
    error: (label, detail) => logged.push([label, detail]),
  };
  const setTimer = (callback: () => void, milliseconds: number) => setTimeout(callback, milliseconds);
  const host = options.host ?? fakeHost();
  const fetch = vi.fn<AppEnvironment["fetch"]>();
  const keys = options.keyring ?? memoryKeyring({ "user-1": "key-1" });
  const env: AppEnvironment = {
    host,
    keys,
    data: localStorageData(storage, createNoteProtection(options.noteSealer ?? null)),
    cloud:
      options.cloud?.(logger, keys) ??
      backendPort({ connect: async () => null, sealer: keys, logger, setTimeout: setTimer }),
    now: options.now ?? (() => new Date(testTime)),
    afterTwoFrames: options.afterTwoFrames ?? (async () => undefined),
    setTimeout: setTimer,
    setInterval: (callback, milliseconds) => setInterval(callback, milliseconds),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
    fetch,
    logger,
  };
  const store = createAppStore({ env, siteUrl: "https://maker.example", supportEmail: "help@maker.example" });
  return { store, state: () => store.getState(), storage, host, logged, logger, fetch };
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

/** A store whose history is the given scans, stored and held, the first one active. */
export function storeWithHistory(history: ScanRecord[], options: TestStoreOptions = {}): TestStore {
  const activeScanId = history[0]?.id ?? "";
  const test = makeTestStore({
    ...options,
    stored: {
      "rackward-scan-history": JSON.stringify(history),
      "rackward-active-scan-id": activeScanId,
    },
  });
  seed(test.store, { library: { history, activeScanId } });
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
