// The local database kept in memory, answering as the native commands do: for a page outside the
// window, which has no native side (nothing is kept once the page goes), and for the tests. Scans
// and plans are kept as JSON text, as the native side keeps them, so that what comes back is a copy.
import type {
  LocalDatabase,
  LocalStorageImportReport,
  ScanHistoryChange,
  StoredNotes,
  StoredScanSummary,
} from "./local_database";
import type { LocalStorageImport } from "./local_storage_import";
import type { NotesMap, NoteTimes } from "./notes";
import type { ScanRecord } from "./records";
import { textOf } from "./values";

const activeScanIdKey = "rackward-active-scan-id";

/** What the database holds, in the forms it keeps them. */
export interface MemoryDatabaseContents {
  /** Scan records as JSON text, in history order. */
  scans: string[];
  /** The stored values by key, the active scan's id among them. */
  values: Record<string, string>;
  notes: NotesMap;
  noteUpdatedAt: NoteTimes;
  plans: Record<string, { plan: string; cachedAt: string }>;
  importedAt: string | null;
}

export interface MemoryLocalDatabase extends LocalDatabase {
  /** What it holds now; the caller may read it, not change it. */
  contents(): MemoryDatabaseContents;
}

function emptyContents(): MemoryDatabaseContents {
  return { scans: [], values: {}, notes: {}, noteUpdatedAt: {}, plans: {}, importedAt: null };
}

function idOf(record: string): string {
  return textOf((JSON.parse(record) as { id?: unknown }).id);
}

function summaryOfRecord(record: string): StoredScanSummary {
  const scan = JSON.parse(record) as Record<string, unknown>;
  return {
    id: textOf(scan.id),
    scannedAt: textOf(scan.scannedAt),
    machineName: textOf(scan.machineName),
    platform: textOf(scan.platform),
    machineId: textOf(scan.machineId),
    pluginCount: Array.isArray(scan.plugins) ? scan.plugins.length : 0,
  };
}

function sortedByKey<Value>(map: Record<string, Value>): Record<string, Value> {
  return Object.fromEntries(Object.entries(map).sort(([left], [right]) => (left < right ? -1 : 1)));
}

/** The history after a change, or the reason it is refused, as the native side words it. */
function changedScans(scans: readonly string[], change: ScanHistoryChange): string[] {
  const removed = new Set(change.remove);
  const next = scans.filter((record) => !removed.has(idOf(record)));
  const added: string[] = [];
  for (const scan of change.put) {
    const record = JSON.stringify(scan);
    const at = next.findIndex((held) => idOf(held) === scan.id);
    if (at >= 0) next[at] = record;
    else added.push(record);
  }
  next.unshift(...added);
  if (!change.order) return next;
  const byId = new Map(next.map((record) => [idOf(record), record]));
  const ordered: string[] = [];
  for (const id of change.order) {
    const record = byId.get(id);
    if (record === undefined)
      throw `Could not save the scan history: the order names the scan ${id}, which the history does not hold.`;
    ordered.push(record);
  }
  if (ordered.length !== next.length)
    throw `Could not save the scan history: the order names ${ordered.length} scans, but the history holds ${next.length}.`;
  return ordered;
}

export function memoryLocalDatabase(initial: Partial<MemoryDatabaseContents> = {}): MemoryLocalDatabase {
  const held: MemoryDatabaseContents = { ...emptyContents(), ...structuredClone(initial) };
  const records = () => held.scans;
  const parsed = (record: string | undefined) =>
    record === undefined ? null : (JSON.parse(record) as ScanRecord);
  const recordOf = (id: string) => records().find((record) => idOf(record) === id);

  function importLocalStorage(data: LocalStorageImport): LocalStorageImportReport {
    const report: LocalStorageImportReport = {
      imported: false,
      importedAt: held.importedAt ?? "",
      scans: 0,
      notes: 0,
      noteTimes: 0,
      values: 0,
      rebuildPlans: 0,
    };
    if (held.importedAt !== null) return report;
    // What the database already holds wins; scans it lacks go after the ones it holds.
    for (const record of data.history) {
      if (recordOf(idOf(record)) !== undefined) continue;
      held.scans.push(record);
      report.scans += 1;
    }
    if (data.activeScanId !== "" && held.values[activeScanIdKey] === undefined)
      held.values[activeScanIdKey] = data.activeScanId;
    for (const [key, note] of Object.entries(data.notes)) {
      if (key in held.notes) continue;
      held.notes[key] = note;
      report.notes += 1;
    }
    for (const [key, time] of Object.entries(data.noteUpdatedAt)) {
      if (key in held.noteUpdatedAt) continue;
      held.noteUpdatedAt[key] = time;
      report.noteTimes += 1;
    }
    for (const [key, value] of Object.entries(data.values)) {
      if (key in held.values) continue;
      held.values[key] = value;
      report.values += 1;
    }
    for (const [key, plan] of Object.entries(data.rebuildPlans)) {
      if (key in held.plans) continue;
      held.plans[key] = plan;
      report.rebuildPlans += 1;
    }
    held.importedAt = new Date().toISOString();
    return { ...report, imported: true, importedAt: held.importedAt };
  }

  return {
    contents: () => held,
    readLocalDataStatus: async () => ({
      file: "",
      localStorageImported: held.importedAt !== null,
      notice: "",
    }),
    importLocalStorage: async (data) => importLocalStorage(structuredClone(data)),
    async readActiveScan() {
      const activeScanId = held.values[activeScanIdKey] ?? "";
      return {
        activeScanId,
        scan: parsed(recordOf(activeScanId) ?? records()[0]),
        scanCount: records().length,
      };
    },
    readScanSummaries: async () => records().map(summaryOfRecord),
    readScans: async (ids) => ids.map((id) => parsed(recordOf(id))),
    readScanHistory: async (exceptScanId) =>
      records().map((record) => (idOf(record) === exceptScanId ? null : parsed(record))),
    async changeScanHistory(change) {
      held.scans = changedScans(held.scans, change);
      if (change.activeScanId === "") delete held.values[activeScanIdKey];
      else if (change.activeScanId !== undefined) held.values[activeScanIdKey] = change.activeScanId;
      return null;
    },
    // In the order of their keys, as the native side reads them.
    readNotes: async (): Promise<StoredNotes> =>
      structuredClone({ notes: sortedByKey(held.notes), noteUpdatedAt: sortedByKey(held.noteUpdatedAt) }),
    async changeNotes(change) {
      for (const key of change.remove) delete held.notes[key];
      Object.assign(held.notes, structuredClone(change.put));
      Object.assign(held.noteUpdatedAt, change.noteUpdatedAt);
      return null;
    },
    readStoredValues: async () => {
      const { [activeScanIdKey]: _active, ...values } = held.values;
      return { ...values };
    },
    async writeStoredValue(key, value) {
      if (value === null) delete held.values[key];
      else held.values[key] = value;
      return null;
    },
    async readRebuildPlan(cacheKey) {
      const entry = held.plans[cacheKey];
      return entry ? { plan: JSON.parse(entry.plan) as unknown, cachedAt: entry.cachedAt } : null;
    },
    async storeRebuildPlan(cacheKey, plan, cachedAt) {
      held.plans[cacheKey] = { plan: JSON.stringify(plan), cachedAt };
      return null;
    },
  };
}
