// The window's local data in the application's database: each read and write one command of the
// native side (or of the database kept in memory, outside the window), records normalised as they
// come in, notes sealed on their way out. Opening it carries over, once, what the earlier version
// kept in the webview's local storage; that storage is only read, never changed.

import { openedNoteSyncState, sealedNoteSyncStateText, storedScanSyncState } from "./cloud_sync_storage";
import type {
  ActiveScanRead,
  HistoryChange,
  LoadedNotes,
  LocalData,
  LocalDataOpening,
  LocalFlag,
  NotesChange,
  StartValues,
  WriteOutcome,
} from "./local_data";
import { writeSucceeded } from "./local_data";
import type { LocalDatabase } from "./local_database";
import { localStorageImport } from "./local_storage_import";
import type { NoteProtection } from "./note_protection";
import { NoteSealingError } from "./note_protection";
import type { NoteSyncState } from "./note_sync_state";
import type { NotesMap, NoteTimes } from "./notes";
import { isCacheablePlan } from "./plan_cache";
import type { ScanRecord, ScanSettings } from "./records";
import { normalizeScan, normalizeScanSettings, normalizeScanSummary } from "./records";
import type { ScanSyncState } from "./scan_sync_state";
import type { KeyValueStorage } from "./storage";
import { storageKeys } from "./storage";
import { isRecord, parseJson } from "./values";

/** What each kind of write is called in a refusal's log line. */
const written = Object.freeze({
  history: "the scan history",
  notes: "the notes",
  plan: "the rebuild plan cache",
});

/** The status text when the earlier version's data could not be carried over. */
export function carryOverFailedText(reason: unknown): string {
  const text = typeof reason === "string" && reason.trim() !== "" ? reason.trim() : String(reason);
  const said = /[.!?]$/.test(text) ? text : `${text}.`;
  return `Could not carry over the scans and notes of the earlier version: ${said} They stay as that version kept them, and Rackward tries again at the next start.`;
}

const nothingStored: KeyValueStorage = {
  getItem: () => null,
  setItem: () => {},
  removeItem: () => {},
};

function flagKey(flag: LocalFlag): string {
  return storageKeys[flag];
}

async function outcomeOf(key: string, write: Promise<unknown>): Promise<WriteOutcome> {
  try {
    await write;
    return writeSucceeded;
  } catch (error) {
    return { ok: false, key, error };
  }
}

function scansFrom(list: unknown): ScanRecord[] {
  return Array.isArray(list) ? list.filter(isRecord).map(normalizeScan) : [];
}

/**
 * The local data over a database. `earlierStorage` is the webview's local storage, whose data an
 * earlier version kept there; null where there is none.
 */
export function databaseData(
  database: LocalDatabase,
  protection: NoteProtection,
  earlierStorage: KeyValueStorage | null,
): LocalData {
  // Keys written since the stored notes were read, which a later write of their old form must spare.
  let writtenSinceRead: Set<string> | null = null;

  function changeNotes(change: NotesChange): Promise<WriteOutcome> {
    for (const key of [...Object.keys(change.put), ...change.remove]) writtenSinceRead?.add(key);
    return protection.inOrder(async () => {
      let put: NotesMap;
      try {
        put = await protection.seal(change.put);
      } catch (error) {
        const reason = error instanceof NoteSealingError ? error : new NoteSealingError(error);
        return { ok: false, key: written.notes, error: reason };
      }
      return outcomeOf(
        written.notes,
        database.changeNotes({ put, remove: change.remove, noteUpdatedAt: change.noteUpdatedAt }),
      );
    });
  }

  /**
   * Seals again the entries stored in the clear by an earlier version or sealed with an older key,
   * unless a note replaced them since.
   */
  async function sealEntriesAgain(notes: NotesMap, keys: readonly string[], written: Set<string>) {
    const put: NotesMap = {};
    for (const key of keys) if (!written.has(key) && key in notes) put[key] = notes[key];
    if (!protection.seals || Object.keys(put).length === 0) return writeSucceeded;
    return changeNotes({ put, remove: [], noteUpdatedAt: {} });
  }

  async function readValues(): Promise<Record<string, string>> {
    const values: unknown = await database.readStoredValues();
    return isRecord(values) ? (values as Record<string, string>) : {};
  }

  function saveNoteSyncState(state: NoteSyncState): Promise<WriteOutcome> {
    // In the notes' queue, so that it lands after every notes write asked for before it.
    return protection.inOrder(async () => {
      let text: string;
      try {
        text = await sealedNoteSyncStateText(state, protection);
      } catch (error) {
        const reason = error instanceof NoteSealingError ? error : new NoteSealingError(error);
        return { ok: false, key: storageKeys.noteSync, error: reason };
      }
      return outcomeOf(storageKeys.noteSync, database.writeStoredValue(storageKeys.noteSync, text));
    });
  }

  return {
    async open(): Promise<LocalDataOpening> {
      let status: Awaited<ReturnType<LocalDatabase["readLocalDataStatus"]>>;
      try {
        status = await database.readLocalDataStatus();
      } catch (error) {
        return { ok: false, failure: typeof error === "string" ? error : String(error) };
      }
      const notices = status.notice ? [status.notice] : [];
      if (!status.localStorageImported) {
        try {
          await database.importLocalStorage(localStorageImport(earlierStorage ?? nothingStored));
        } catch (error) {
          notices.push(carryOverFailedText(error));
        }
      }
      return { ok: true, notices };
    },

    async readActiveScan(): Promise<ActiveScanRead> {
      const read = await database.readActiveScan();
      const scan = isRecord(read?.scan) ? normalizeScan(read.scan) : undefined;
      return { activeScanId: scan?.id ?? "", scan };
    },

    async readScanSummaries() {
      const summaries: unknown = await database.readScanSummaries();
      return Array.isArray(summaries)
        ? summaries.map(normalizeScanSummary).filter((summary) => summary.id !== "")
        : [];
    },

    async readScans(ids) {
      if (ids.length === 0) return [];
      return scansFrom(await database.readScans(ids));
    },

    async readHistory() {
      return scansFrom(await database.readScanHistory(""));
    },

    async readStartValues(): Promise<StartValues> {
      const values = await readValues();
      const settings = parseJson(values[storageKeys.scanOptions] ?? "");
      return {
        scanSettings: normalizeScanSettings(settings.ok ? settings.value : undefined),
        lastSyncAt: values[storageKeys.lastSyncAt] ?? "",
        backupPromptDismissed: values[storageKeys.backupPromptDismissed] === "true",
      };
    },

    async readNotes(): Promise<LoadedNotes> {
      const since = new Set<string>();
      writtenSinceRead = since;
      const stored = await database.readNotes();
      const notes = isRecord(stored?.notes) ? stored.notes : {};
      const noteUpdatedAt = (isRecord(stored?.noteUpdatedAt) ? stored.noteUpdatedAt : {}) as NoteTimes;
      const opened = await protection.open(notes);
      if (writtenSinceRead === since) writtenSinceRead = null;
      const sealed = await sealEntriesAgain(
        opened.notes,
        [...opened.clearKeys, ...(opened.sealAgain ?? [])],
        since,
      );
      return { ...opened, noteUpdatedAt, sealedAgain: sealed };
    },

    async isFlagSet(flag) {
      return (await readValues())[flagKey(flag)] === "true";
    },

    async cachedPlan(key) {
      if (key === "") return undefined;
      const entry = await database.readRebuildPlan(key);
      return isRecord(entry) && entry.plan !== null ? entry.plan : undefined;
    },

    changeHistory: (change: HistoryChange) => outcomeOf(written.history, database.changeScanHistory(change)),
    changeNotes,
    saveLastSyncAt: (time) =>
      outcomeOf(storageKeys.lastSyncAt, database.writeStoredValue(storageKeys.lastSyncAt, time)),
    saveScanSettings: (settings: ScanSettings) =>
      outcomeOf(
        storageKeys.scanOptions,
        database.writeStoredValue(storageKeys.scanOptions, JSON.stringify(normalizeScanSettings(settings))),
      ),
    async readNoteSyncState() {
      return openedNoteSyncState((await readValues())[storageKeys.noteSync], protection);
    },
    saveNoteSyncState,
    async readScanSyncState() {
      return storedScanSyncState((await readValues())[storageKeys.scanSync]);
    },
    saveScanSyncState: (state: ScanSyncState) =>
      outcomeOf(storageKeys.scanSync, database.writeStoredValue(storageKeys.scanSync, JSON.stringify(state))),
    setFlag: (flag) => outcomeOf(flagKey(flag), database.writeStoredValue(flagKey(flag), "true")),
    async saveCachedPlan(key, plan, cachedAt) {
      if (key === "" || !isCacheablePlan(plan)) return writeSucceeded;
      return outcomeOf(written.plan, database.storeRebuildPlan(key, plan, cachedAt));
    },
  };
}
