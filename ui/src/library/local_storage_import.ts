// What the window's local storage holds, read as the start-up load reads it, in the form in which
// the native side imports it into the local database once. Reading changes nothing in the storage:
// its keys stay in place, so that an earlier version started again still finds its data. Sealed
// notes are handed over as the texts they are stored as; the scans go as their normalised records'
// JSON text.
import { migratedScan } from "./local_state";
import { planCacheVersion } from "./plan_cache";
import { normalizeScan } from "./records";
import type { KeyValueStorage } from "./storage";
import { readItem, storageKeys } from "./storage";
import { isRecord, parseJson, textOf } from "./values";

/** A cached plan as the import takes it: the plan as JSON text, and when it was stored. */
export interface ImportedPlan {
  plan: string;
  cachedAt: string;
}

/** The argument of the native side's import of the local storage. */
export interface LocalStorageImport {
  /** Each scan's record as JSON text, in history order, no id twice. */
  history: string[];
  /** The stored active id as it stands (it may name no scan); empty when none is stored. */
  activeScanId: string;
  /** The notes map's entries as stored: sealed texts untouched, entries of earlier versions as they are. */
  notes: Record<string, unknown>;
  noteUpdatedAt: Record<string, string>;
  /** The small values under their storage keys: scan settings, flags, the last-sync time. */
  values: Record<string, string>;
  rebuildPlans: Record<string, ImportedPlan>;
}

/** The keys whose texts go over as they stand. */
const valueKeys = [
  storageKeys.scanOptions,
  storageKeys.backupPromptDismissed,
  storageKeys.firstScanEducationDismissed,
  storageKeys.lastSyncAt,
] as const;

function parsedItem(storage: KeyValueStorage, key: string): { ok: true; value: unknown } | { ok: false } {
  const text = readItem(storage, key);
  return text === null ? { ok: false } : parseJson(text);
}

function objectItem(storage: KeyValueStorage, key: string): Record<string, unknown> {
  const parsed = parsedItem(storage, key);
  return parsed.ok && isRecord(parsed.value) ? parsed.value : {};
}

/** The history as the load reads it: normalised, each id once (the first scan of an id counts). */
function historyRecords(list: unknown[]): string[] {
  const seen = new Set<string>();
  const records: string[] = [];
  for (const scan of list.filter(isRecord).map(normalizeScan)) {
    if (seen.has(scan.id)) continue;
    seen.add(scan.id);
    records.push(JSON.stringify(scan));
  }
  return records;
}

function historyPart(storage: KeyValueStorage): Pick<LocalStorageImport, "history" | "activeScanId"> {
  const history = parsedItem(storage, storageKeys.scanHistory);
  if (history.ok) {
    return {
      history: Array.isArray(history.value) ? historyRecords(history.value) : [],
      activeScanId: readItem(storage, storageKeys.activeScanId) ?? "",
    };
  }
  // Without a readable history, a legacy single inventory becomes the one scan of the history.
  const legacy = parsedItem(storage, storageKeys.pluginInventory);
  const migrated = legacy.ok ? migratedScan(legacy.value) : undefined;
  return migrated
    ? { history: [JSON.stringify(migrated)], activeScanId: migrated.id }
    : { history: [], activeScanId: "" };
}

/** The plans of a cache of the current version whose entries hold a plan. */
function rebuildPlans(storage: KeyValueStorage): Record<string, ImportedPlan> {
  const cache = objectItem(storage, storageKeys.rebuildPlanCache);
  const plans: Record<string, ImportedPlan> = {};
  if (cache.version !== planCacheVersion || !isRecord(cache.plans)) return plans;
  for (const [key, entry] of Object.entries(cache.plans)) {
    if (key === "" || !isRecord(entry) || entry.plan === undefined || entry.plan === null) continue;
    plans[key] = { plan: JSON.stringify(entry.plan), cachedAt: textOf(entry.cachedAt) };
  }
  return plans;
}

/** Reads everything that the local storage holds under the interface's keys, for the import. */
export function localStorageImport(storage: KeyValueStorage): LocalStorageImport {
  const noteUpdatedAt: Record<string, string> = {};
  for (const [key, time] of Object.entries(objectItem(storage, storageKeys.noteUpdatedAt))) {
    if (typeof time === "string") noteUpdatedAt[key] = time;
  }
  const values: Record<string, string> = {};
  for (const key of valueKeys) {
    const text = readItem(storage, key);
    if (text === null) continue;
    // Settings that do not parse are removed by the load, so they are not carried over.
    if (key === storageKeys.scanOptions && !parseJson(text).ok) continue;
    values[key] = text;
  }
  return {
    ...historyPart(storage),
    notes: objectItem(storage, storageKeys.notes),
    noteUpdatedAt,
    values,
    rebuildPlans: rebuildPlans(storage),
  };
}
