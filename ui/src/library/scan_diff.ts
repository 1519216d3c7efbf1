// What changed between two scans: the plug-ins added, removed and with another version, grouped by
// vendor, with counts. A plug-in of the newer scan is the same as one of the older when
// `isSamePlugin` says so, so a bundle renamed between the scans, or a plug-in listed once per
// format in one scan and once for all formats in the other, is no change. The command line
// compares scans by the same rules (its C++ twin is checked against the same table of cases).
import type { ScanOrigin, ThisComputer } from "./installed";
import { isScanOfThisComputer, samePluginIndex } from "./installed";
import { nameKey } from "./names";
import type { LibraryPlugin, ScanRecord } from "./records";
import { unknownVendor } from "./records";
import { displayVendor } from "./vendors";

/** A plug-in that one scan holds and the other does not. */
export interface ScanDiffEntry {
  name: string;
  formats: string[];
  versions: string[];
}

/** A plug-in that both scans hold with different versions. */
export interface VersionChange {
  name: string;
  formats: string[];
  fromVersions: string[];
  toVersions: string[];
}

/** The changes of one vendor (the display vendor, without regard to case). */
export interface VendorChanges {
  vendor: string;
  added: ScanDiffEntry[];
  removed: ScanDiffEntry[];
  changed: VersionChange[];
}

export interface ScanDiffCounts {
  added: number;
  removed: number;
  changed: number;
}

/** What changed from the older scan to the newer one. */
export interface ScanDiff {
  counts: ScanDiffCounts;
  /** Sorted by vendor in the user's locale, "Unknown vendor" last. */
  vendors: VendorChanges[];
}

function addOnce(list: string[], values: readonly string[]): void {
  for (const value of values) if (!list.includes(value)) list.push(value);
}

function sameVersions(left: readonly string[], right: readonly string[]): boolean {
  const leftSet = new Set(left);
  const rightSet = new Set(right);
  return leftSet.size === rightSet.size && [...leftSet].every((version) => rightSet.has(version));
}

/** The plug-ins of the newer scan that share one counterpart in the older scan. */
interface Counterpart {
  older: LibraryPlugin;
  first: LibraryPlugin;
  formats: string[];
  versions: string[];
}

/**
 * The changes from `older` to `newer`. A plug-in of the newer scan that is the same as none of the
 * older is added; one of the older that is the same as none of the newer is removed. Each plug-in of
 * the newer scan that has a same plug-in in the older takes as its counterpart the first of those
 * with its own name key, else the first of them; the plug-ins that share a counterpart count as one,
 * and their versions changed when both sides name versions and the sets differ. Within a vendor the
 * plug-ins keep the order of their scan; `compare` orders the vendors (the user's locale by default).
 */
export function diffScans(
  older: readonly LibraryPlugin[],
  newer: readonly LibraryPlugin[],
  compare: (left: string, right: string) => number = new Intl.Collator().compare,
): ScanDiff {
  const inOlder = samePluginIndex(older);
  const inNewer = samePluginIndex(newer);
  const counterparts = new Map<number, Counterpart>();
  const groups = new Map<string, VendorChanges>();
  const groupOf = (plugin: LibraryPlugin): VendorChanges => {
    const vendor = displayVendor(plugin);
    const key = vendor.toLowerCase();
    let group = groups.get(key);
    if (!group) {
      group = { vendor, added: [], removed: [], changed: [] };
      groups.set(key, group);
    }
    return group;
  };

  const matchesInOlder = newer.map(inOlder);
  const firstOfCounterpart: Array<Counterpart | null> = newer.map((plugin, position) => {
    const matches = matchesInOlder[position] ?? [];
    if (matches.length === 0) return null;
    const key = nameKey(plugin.name);
    const index = matches.find((match) => nameKey(older[match]?.name ?? "") === key) ?? matches[0] ?? 0;
    const existing = counterparts.get(index);
    if (existing) {
      addOnce(existing.formats, plugin.formats);
      addOnce(existing.versions, plugin.versions);
      return null;
    }
    const counterpart: Counterpart = {
      older: older[index] as LibraryPlugin,
      first: plugin,
      formats: [...plugin.formats],
      versions: [...plugin.versions],
    };
    counterparts.set(index, counterpart);
    return counterpart;
  });

  const counts: ScanDiffCounts = { added: 0, removed: 0, changed: 0 };
  newer.forEach((plugin, index) => {
    const counterpart = firstOfCounterpart[index];
    if ((matchesInOlder[index] ?? []).length === 0) {
      groupOf(plugin).added.push({
        name: plugin.name,
        formats: [...plugin.formats],
        versions: [...plugin.versions],
      });
      counts.added++;
    } else if (
      counterpart &&
      counterpart.older.versions.length > 0 &&
      counterpart.versions.length > 0 &&
      !sameVersions(counterpart.older.versions, counterpart.versions)
    ) {
      groupOf(plugin).changed.push({
        name: plugin.name,
        formats: counterpart.formats,
        fromVersions: [...counterpart.older.versions],
        toVersions: counterpart.versions,
      });
      counts.changed++;
    }
  });
  for (const plugin of older) {
    if (inNewer(plugin).length > 0) continue;
    groupOf(plugin).removed.push({
      name: plugin.name,
      formats: [...plugin.formats],
      versions: [...plugin.versions],
    });
    counts.removed++;
  }

  const vendors = [...groups.values()].sort((left, right) => {
    const leftUnknown = left.vendor === unknownVendor;
    const rightUnknown = right.vendor === unknownVendor;
    if (leftUnknown !== rightUnknown) return leftUnknown ? 1 : -1;
    return compare(left.vendor, right.vendor);
  });
  return { counts, vendors };
}

/** A scan with its time: a whole scan, or a scan's summary as the history holds it. */
type TimedScan = ScanOrigin & { scannedAt: string; updatedAt?: string };

function scanInstant(scan: TimedScan): number {
  const time = Date.parse(scan.scannedAt || (scan.updatedAt ?? ""));
  return Number.isNaN(time) ? 0 : time;
}

/** Two scans to compare: the older and the newer. */
export interface ScanPair<Scan = ScanRecord> {
  older: Scan;
  newer: Scan;
}

/**
 * What "Compare with..." compares first: the newest two scans of this computer by their time (of
 * equal times the earlier in the history counts as newer); null when this computer has fewer than two.
 */
export function newestTwoScansOfThisComputer<Scan extends TimedScan>(
  history: readonly Scan[],
  computer: ThisComputer,
): ScanPair<Scan> | null {
  const mine = history
    .filter((scan) => isScanOfThisComputer(scan, computer))
    .map((scan, order) => ({ scan, order, instant: scanInstant(scan) }))
    .sort((left, right) => right.instant - left.instant || left.order - right.order);
  const [newer, older] = mine;
  return newer && older ? { older: older.scan, newer: newer.scan } : null;
}

/** The counts as one line: "2 added, 1 removed, 1 version changed". */
export function scanDiffSummary(counts: ScanDiffCounts): string {
  const changed = counts.changed === 1 ? "version changed" : "versions changed";
  return `${counts.added} added, ${counts.removed} removed, ${counts.changed} ${changed}`;
}
