// Builds stores for tests: memory storage, a fixed clock, frames that pass at once, timers that
// follow Vitest's fake clock, and a logger that records instead of printing.
import { vi } from "vitest";
import type { LibraryPlugin, NoteSealer, ScanRecord } from "../library";
import { memoryStorage, normalizeLibraryPlugin, normalizeScan } from "../library";
import { type AppStoreApi, createAppStore } from "./app_store";
import type { CloudConnector, CloudPort } from "./cloud_port";
import type { AppEnvironment } from "./environment";

export interface TestStore {
  store: AppStoreApi;
  storage: ReturnType<typeof memoryStorage>;
  logged: Array<[string, unknown]>;
  fetch: ReturnType<typeof vi.fn>;
}

export const testTime = "2025-03-05T14:07:09.123Z";

export function makeTestStore(
  options: {
    stored?: Record<string, string>;
    cloud?: CloudPort;
    connectCloud?: CloudConnector;
    now?: () => Date;
    /** The local storage itself, for a window that restarts over the same storage. */
    storage?: ReturnType<typeof memoryStorage>;
    afterTwoFrames?: () => Promise<void>;
    noteSealer?: NoteSealer;
  } = {},
): TestStore {
  const storage = options.storage ?? memoryStorage(options.stored ?? {});
  const logged: Array<[string, unknown]> = [];
  const fetch = vi.fn();
  const env: AppEnvironment = {
    storage,
    now: options.now ?? (() => new Date(testTime)),
    afterTwoFrames: options.afterTwoFrames ?? (async () => undefined),
    setTimeout: (callback, milliseconds) => setTimeout(callback, milliseconds),
    setInterval: (callback, milliseconds) => setInterval(callback, milliseconds),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
    fetch,
    logger: {
      log: (label, detail) => logged.push([label, detail]),
      warn: (label, detail) => logged.push([label, detail]),
      error: (label, detail) => logged.push([label, detail]),
    },
  };
  const store = createAppStore({
    env,
    siteUrl: "https://maker.example",
    supportEmail: "help@maker.example",
    cloud: options.cloud,
    connectCloud: options.connectCloud,
    noteSealer: options.noteSealer,
  });
  return { store, storage, logged, fetch };
}

export function plugin(fields: Partial<LibraryPlugin>): LibraryPlugin {
  return normalizeLibraryPlugin({
    vendor: "Unknown vendor",
    paths: [`/Library/Audio/Plug-Ins/VST3/${fields.name}.vst3`],
    ...fields,
  });
}

export function scan(id: string, plugins: LibraryPlugin[], fields: Partial<ScanRecord> = {}): ScanRecord {
  return normalizeScan({
    id,
    scannedAt: id,
    updatedAt: id,
    machineName: "Studio",
    platform: "Linux",
    plugins,
    ...fields,
  });
}

/** A store whose history is the given scans, the first one active. */
export function storeWithHistory(history: ScanRecord[], activeScanId = history[0]?.id ?? ""): TestStore {
  const test = makeTestStore({
    stored: {
      "rackward-scan-history": JSON.stringify(history),
      "rackward-active-scan-id": activeScanId,
    },
  });
  test.store.setState({ history, activeScanId });
  return test;
}
