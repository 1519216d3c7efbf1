// The Reinstall Wizard's plan cache in local storage: one object under one key, holding every
// plan the rebuild assistant sent, per plug-in, display vendor and platform. Plans never expire;
// a damaged cache or one of another version is removed and counts as empty.
import { nameKey } from "./names";
import type { LibraryPlugin } from "./records";
import { unknownPlatform, unknownVendor } from "./records";
import type { KeyValueStorage, WriteOutcome } from "./storage";
import { readItem, removeItem, storageKeys, writeItems, writeSucceeded } from "./storage";
import { isRecord, parseJson, textOf } from "./values";

/** The version of the cache's stored form; a cache of any other version is dropped. */
const planCacheVersion = 4;

/** One cached plan and the moment it was stored. */
export interface PlanCacheEntry {
  plan: unknown;
  cachedAt: string;
}

/**
 * The cache key of a plug-in: its name key, its display vendor and the platform, each in lower
 * case and left out when empty.
 */
export function planCacheKey(plugin: Partial<LibraryPlugin>, vendor: string, platform: string): string {
  const parts = [
    nameKey(textOf(plugin.name)),
    (textOf(vendor) || unknownVendor).trim().toLowerCase(),
    (textOf(platform) || unknownPlatform).trim().toLowerCase(),
  ];
  return parts.filter((part) => part !== "").join("::");
}

/**
 * The cached plans by key. Nothing stored, or a stored value that is no object, gives an empty
 * cache; text that is no JSON or an object of another shape or version is removed first.
 */
export function loadPlanCache(storage: KeyValueStorage): Record<string, unknown> {
  const key = storageKeys.rebuildPlanCache;
  const text = readItem(storage, key);
  if (text === null) return {};
  const parsed = parseJson(text);
  if (!parsed.ok) {
    removeItem(storage, key);
    return {};
  }
  if (!isRecord(parsed.value)) return {};
  const { version, plans } = parsed.value;
  if (version !== planCacheVersion || !isRecord(plans)) {
    removeItem(storage, key);
    return {};
  }
  return plans;
}

/** The plan cached under a key, or undefined. */
export function readCachedPlan(storage: KeyValueStorage, key: string): unknown {
  if (key === "") return undefined;
  const entry = loadPlanCache(storage)[key];
  if (!isRecord(entry) || entry.plan === undefined || entry.plan === null) return undefined;
  return entry.plan;
}

/**
 * Stores a plan under a key with the time of storing. Only plans that are objects (lists count)
 * are kept. A refused write leaves the stored cache as it was and is reported.
 */
export function storeCachedPlan(
  storage: KeyValueStorage,
  key: string,
  plan: unknown,
  cachedAt: string,
): WriteOutcome {
  if (key === "" || typeof plan !== "object" || plan === null) return writeSucceeded;
  const plans = { ...loadPlanCache(storage), [key]: { plan, cachedAt } satisfies PlanCacheEntry };
  return writeItems(storage, [
    [storageKeys.rebuildPlanCache, JSON.stringify({ version: planCacheVersion, plans })],
  ]);
}
