// What the store needs from the page around it: the native side, the local data, the cloud, the
// clock, timers, frames, the network and the console. The window passes the page's own; tests pass
// controllable ones.
import { backendPort } from "../cloud/backend_port";
import type { AccountKeyring, CloudPort } from "../cloud/cloud_port";
import { connectOnce } from "../cloud/connect";
import { sealedSessionStorage } from "../cloud/sealed_session_storage";
import * as host from "../host";
import { isInWindow } from "../host";
import { databaseData } from "../library/database_data";
import type { LocalData } from "../library/local_data";
import { memoryLocalDatabase } from "../library/memory_local_database";
import { createNoteProtection, type NoteSealer } from "../library/note_protection";

/** The native side refuses with its message as plain text: it becomes an Error with that message. */
async function asErrors<T>(work: Promise<T>): Promise<T> {
  try {
    return await work;
  } catch (error) {
    throw typeof error === "string" ? new Error(error) : error;
  }
}

/** The account notes keys in the native side's credential store. */
const nativeAccountKeys: AccountKeyring = {
  create: (userId, password) => asErrors(host.createAccountKey(userId, password)),
  unlock: async (userId, password, wrapped) => {
    await asErrors(host.unlockAccountKey(userId, password, wrapped));
  },
  unlockWithRecoveryCode: async (userId, recoveryCode, wrapped) => {
    await asErrors(host.unlockAccountKeyWithRecoveryCode(userId, recoveryCode, wrapped));
  },
  rewrap: async (userId, newPassword) =>
    (await asErrors(host.rewrapAccountKey(userId, newPassword))).passwordWrappedKey,
  replaceRecoveryCode: (userId) => asErrors(host.replaceRecoveryCode(userId)),
  has: (userId) => asErrors(host.hasAccountKey(userId)),
  seal: (userId, values) => asErrors(host.sealCloudNoteValues(userId, values)),
  open: (userId, values) => asErrors(host.openCloudNoteValues(userId, values)),
};

/** The native side: every wrapper of host.ts. */
export type Host = typeof host;

export interface Logger {
  log(label: string, detail?: unknown): void;
  warn(label: string, detail?: unknown): void;
  error(label: string, detail?: unknown): void;
}

export interface AppEnvironment {
  host: Host;
  /** What the window keeps on this computer between runs. */
  data: LocalData;
  cloud: CloudPort;
  /** The account notes keys this computer holds; the cloud port seals and opens notes with them. */
  keys: AccountKeyring;
  now(): Date;
  /** Resolves once the next two display frames have been drawn. */
  afterTwoFrames(): Promise<void>;
  setTimeout(callback: () => void, milliseconds: number): unknown;
  setInterval(callback: () => void, milliseconds: number): unknown;
  clearInterval(handle: unknown): void;
  fetch(url: string, init: RequestInit): Promise<Response>;
  /** Puts a text on the desktop's clipboard; rejects when the page may not. */
  copyText(text: string): Promise<void>;
  logger: Logger;
}

/**
 * The page's own environment. In the window the local data is the native side's database, which
 * carries over once what earlier versions kept in the page's local storage; `sealer` seals the notes
 * and the cloud session kept in local storage. A plain browser page, which has no native side, keeps
 * its data in memory until it goes, and stores notes and session as they stand.
 */
export function browserEnvironment(sealer: NoteSealer | null): AppEnvironment {
  const logger: Logger = {
    log: (label, detail) => console.log(label, detail ?? ""),
    warn: (label, detail) => console.warn(label, detail ?? ""),
    error: (label, detail) => console.error(label, detail ?? ""),
  };
  const setTimeout = (callback: () => void, milliseconds: number) =>
    window.setTimeout(callback, milliseconds);
  const sessionStorage = sealer ? sealedSessionStorage(window.localStorage, sealer) : null;
  return {
    host,
    data: isInWindow()
      ? databaseData(host, createNoteProtection(sealer), window.localStorage)
      : databaseData(memoryLocalDatabase(), createNoteProtection(sealer), null),
    cloud: backendPort({
      connect: connectOnce(host.cloudBackend, sessionStorage),
      sealer: nativeAccountKeys,
      logger,
      setTimeout,
    }),
    keys: nativeAccountKeys,
    now: () => new Date(),
    afterTwoFrames: () =>
      new Promise((resolve) => {
        window.requestAnimationFrame(() => window.requestAnimationFrame(() => resolve()));
      }),
    setTimeout,
    setInterval: (callback, milliseconds) => window.setInterval(callback, milliseconds),
    clearInterval: (handle) => window.clearInterval(handle as number),
    fetch: (url, init) => window.fetch(url, init),
    copyText: (text) => navigator.clipboard.writeText(text),
    logger,
  };
}
