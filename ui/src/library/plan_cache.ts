// The Reinstall Wizard's plan cache: every plan the rebuild assistant sent, per plug-in, display
// vendor and platform, kept in the local data one plan per key. Plans never expire. Earlier versions
// kept the cache in local storage as one object of this version; one of another version was dropped.
import { nameKey } from "./names";
import type { LibraryPlugin } from "./records";
import { unknownPlatform, unknownVendor } from "./records";
import { textOf } from "./values";

/** The version of the cache's form in local storage; a cache of any other version is not carried over. */
export const planCacheVersion = 4;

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

/** Whether a rebuild assistant's answer is kept in the cache: only objects (lists count) are. */
export function isCacheablePlan(plan: unknown): boolean {
  return typeof plan === "object" && plan !== null;
}
