// What the store needs from the page around it: storage, the clock, timers, frames, the network
// and the console. The window passes the browser's own; tests pass controllable ones.
import type { KeyValueStorage } from "../library";

export interface Logger {
  log(label: string, detail?: unknown): void;
  warn(label: string, detail?: unknown): void;
  error(label: string, detail?: unknown): void;
}

export interface AppEnvironment {
  storage: KeyValueStorage;
  now(): Date;
  /** Resolves once the next two display frames have been drawn. */
  afterTwoFrames(): Promise<void>;
  setTimeout(callback: () => void, milliseconds: number): unknown;
  setInterval(callback: () => void, milliseconds: number): unknown;
  clearInterval(handle: unknown): void;
  fetch(url: string, init: RequestInit): Promise<Response>;
  logger: Logger;
}

export function browserEnvironment(): AppEnvironment {
  return {
    storage: window.localStorage,
    now: () => new Date(),
    afterTwoFrames: () =>
      new Promise((resolve) => {
        window.requestAnimationFrame(() => window.requestAnimationFrame(() => resolve()));
      }),
    setTimeout: (callback, milliseconds) => window.setTimeout(callback, milliseconds),
    setInterval: (callback, milliseconds) => window.setInterval(callback, milliseconds),
    clearInterval: (handle) => window.clearInterval(handle as number),
    fetch: (url, init) => window.fetch(url, init),
    logger: {
      log: (label, detail) => console.log(label, detail ?? ""),
      warn: (label, detail) => console.warn(label, detail ?? ""),
      error: (label, detail) => console.error(label, detail ?? ""),
    },
  };
}
