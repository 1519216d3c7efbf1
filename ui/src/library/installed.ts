// Whether a plug-in of a saved scan counts as installed on this computer: one of its paths exists
// here now, or the newest scan made on this computer holds the same plug-in. Which scans are this
// computer's is told by the machine id that every new scan carries; older scans without one count
// when their machine name and platform both are this computer's.
import type { NamedRecord } from "./names";
import { fileNameFromPath, nameKey, unknownPluginKey } from "./names";
import type { ScanRecord } from "./records";
import { normalizeMachineName, normalizePlatform, unknownPlatform } from "./records";
import { textOf } from "./values";

/** What the webview says about the computer it runs on. */
export interface PlatformHints {
  platform: string;
  userAgent: string;
}

function webviewHints(): PlatformHints {
  const navigatorValue = (globalThis as { navigator?: { platform?: unknown; userAgent?: unknown } })
    .navigator;
  return { platform: textOf(navigatorValue?.platform), userAgent: textOf(navigatorValue?.userAgent) };
}

/** This computer's platform as the webview reports it: "Windows", "macOS", "Linux" or "Unknown". */
export function currentPlatform(hints: PlatformHints = webviewHints()): string {
  const platform = textOf(hints.platform).toLowerCase();
  const userAgent = textOf(hints.userAgent).toLowerCase();
  if (platform.includes("win") || userAgent.includes("windows")) return "Windows";
  if (platform.includes("mac") || userAgent.includes("macintosh") || userAgent.includes("mac os"))
    return "macOS";
  if (platform.includes("linux") || userAgent.includes("linux")) return "Linux";
  return unknownPlatform;
}

/** This computer as the installed test knows it. */
export interface ThisComputer {
  /** This installation's machine id; empty while it is not known, or where it cannot be kept. */
  machineId: string;
  /** Machine-name normalised. */
  name: string;
  /** Platform normalised. */
  platform: string;
}

/**
 * This computer from the machine identity as the backend answers it (or the window's defaults
 * before it has): a platform that the identity does not name is the webview's.
 */
export function thisComputerOf(
  identity: { name?: unknown; platform?: unknown; machineId?: unknown },
  hints: PlatformHints = webviewHints(),
): ThisComputer {
  const platform = normalizePlatform(textOf(identity.platform));
  return {
    machineId: textOf(identity.machineId).trim(),
    name: normalizeMachineName(textOf(identity.name)),
    platform: platform === unknownPlatform ? currentPlatform(hints) : platform,
  };
}

/** What tells which computer made a scan and when: whole scans and their summaries both have it. */
export type ScanOrigin = Pick<ScanRecord, "machineName" | "platform" | "machineId" | "scannedAt"> & {
  updatedAt?: string;
};

/**
 * Whether a scan was made on this computer. A scan with a machine id is this computer's when the id
 * is this computer's. A scan without one (made before scans carried it), or any scan while this
 * computer's id is not known, is this computer's when its machine name and platform both equal this
 * computer's; an unknown platform equals none.
 */
export function isScanOfThisComputer(scan: ScanOrigin, computer: ThisComputer): boolean {
  const scanId = textOf(scan.machineId).trim();
  if (scanId !== "" && computer.machineId !== "") return scanId === computer.machineId;
  const platform = normalizePlatform(computer.platform);
  return (
    platform !== unknownPlatform &&
    normalizePlatform(textOf(scan.platform)) === platform &&
    normalizeMachineName(textOf(scan.machineName)) === normalizeMachineName(computer.name)
  );
}

function scanInstant(scan: ScanOrigin): number {
  const time = Date.parse(textOf(scan.scannedAt) || textOf(scan.updatedAt));
  return Number.isNaN(time) ? 0 : time;
}

/** The newest scan of this computer in the history; the earlier entry wins a tie. */
export function latestLocalScan<Scan extends ScanOrigin>(
  history: readonly Scan[],
  computer: ThisComputer,
): Scan | undefined {
  let latest: Scan | undefined;
  for (const scan of history) {
    if (!isScanOfThisComputer(scan, computer)) continue;
    if (!latest || scanInstant(scan) > scanInstant(latest)) latest = scan;
  }
  return latest;
}

/** The name keys of a plug-in: of its name, then of each path's file name; each once, none empty. */
export function nameKeysOf(plugin: NamedRecord): string[] {
  const paths = Array.isArray(plugin.paths) ? plugin.paths : [plugin.path];
  const keys = [
    nameKey(textOf(plugin.name)),
    ...paths.map((path) => nameKey(fileNameFromPath(textOf(path)))),
  ];
  return [...new Set(keys.filter((key) => key !== "" && key !== unknownPluginKey))];
}

/** The shortest key that counts when it stands inside a longer one. */
const shortestContainedKey = 6;

function keysMatch(firstKeys: readonly string[], secondKeys: readonly string[]): boolean {
  return firstKeys.some((left) =>
    secondKeys.some((right) => {
      if (left === right) return true;
      const [shorter, longer] = left.length <= right.length ? [left, right] : [right, left];
      return shorter.length >= shortestContainedKey && longer.includes(shorter);
    }),
  );
}

/** Whether two plug-ins are the same: a shared name key, or one key of six or more inside the other. */
export function isSamePlugin(first: NamedRecord, second: NamedRecord): boolean {
  return keysMatch(nameKeysOf(first), nameKeysOf(second));
}

function addTo(index: Map<string, string[]>, gram: string, key: string): void {
  const keys = index.get(gram);
  if (keys) keys.push(key);
  else index.set(gram, [key]);
}

/** The six-character pieces of a key, each once. */
function piecesOf(key: string): Set<string> {
  const pieces = new Set<string>();
  for (let start = 0; start + shortestContainedKey <= key.length; start++) {
    pieces.add(key.slice(start, start + shortestContainedKey));
  }
  return pieces;
}

/**
 * The plug-ins of a list that are the same as a given plug-in (`isSamePlugin`), as their indexes in
 * the list, ascending; found without comparing every pair. A key that holds another of six or more
 * characters holds every six-character piece of it: the keys that may hold a key are those of its
 * rarest piece, and the keys a key may hold are those whose first piece it holds, shortest first.
 * Names that share long pieces ("Studio Plugin 0001", "Studio Plugin 0002") stay cheap both ways.
 */
export function samePluginIndex(plugins: readonly NamedRecord[]): (plugin: NamedRecord) => number[] {
  const owners = new Map<string, number[]>();
  // A plug-in of the list asked about itself (a scan against itself) reuses its keys.
  const keysOfListed = new Map<NamedRecord, string[]>();
  plugins.forEach((plugin, index) => {
    const keys = nameKeysOf(plugin);
    keysOfListed.set(plugin, keys);
    for (const key of keys) {
      const list = owners.get(key);
      if (list) list.push(index);
      else owners.set(key, [index]);
    }
  });
  const byPiece = new Map<string, string[]>();
  const byFirstPiece = new Map<string, string[]>();
  for (const key of owners.keys()) {
    if (key.length < shortestContainedKey) continue;
    addTo(byFirstPiece, key.slice(0, shortestContainedKey), key);
    for (const piece of piecesOf(key)) addTo(byPiece, piece, key);
  }
  for (const keys of byFirstPiece.values()) keys.sort((left, right) => left.length - right.length);

  /** The keys of the list that may hold `key`: those of its piece held by the fewest keys. */
  function mayHold(key: string): readonly string[] {
    let fewest: readonly string[] | undefined;
    for (const piece of piecesOf(key)) {
      const keys = byPiece.get(piece);
      if (!keys) return [];
      if (!fewest || keys.length < fewest.length) fewest = keys;
    }
    return fewest ?? [];
  }

  return (plugin) => {
    const found = new Set<number>();
    const take = (key: string) => {
      for (const index of owners.get(key) ?? []) found.add(index);
    };
    for (const key of keysOfListed.get(plugin) ?? nameKeysOf(plugin)) {
      take(key);
      if (key.length < shortestContainedKey) continue;
      for (const other of mayHold(key)) {
        if (other.length > key.length && other.includes(key)) take(other);
      }
      for (let start = 0; start + shortestContainedKey <= key.length; start++) {
        for (const other of byFirstPiece.get(key.slice(start, start + shortestContainedKey)) ?? []) {
          if (other.length >= key.length) break;
          if (key.includes(other)) take(other);
        }
      }
    }
    return [...found].sort((left, right) => left - right);
  };
}

/** Whether a plug-in has a name key at all (`nameKeysOf` is not empty), worked out no further. */
function hasNameKey(plugin: NamedRecord): boolean {
  const paths = Array.isArray(plugin.paths) ? plugin.paths : [plugin.path];
  const names = [textOf(plugin.name), ...paths.map((path) => fileNameFromPath(textOf(path)))];
  return names.some((name) => {
    const key = nameKey(name);
    return key !== "" && key !== unknownPluginKey;
  });
}

const noPaths: ReadonlySet<string> = new Set();

/**
 * The installed test for many plug-ins against one history, this computer and the paths known to
 * exist here: the newest scan of this computer and the keys of its plug-ins are worked out once,
 * not once per plug-in. A plug-in of that very scan is the same as itself whenever it has a name key,
 * so the scan just made here is told apart without building the index of its keys at all.
 */
export function installedTest(
  history: readonly ScanRecord[],
  computer: ThisComputer,
  existingPaths: ReadonlySet<string> = noPaths,
): (plugin: NamedRecord) => boolean {
  const scan = latestLocalScan(history, computer);
  const localPlugins: readonly NamedRecord[] = scan && Array.isArray(scan.plugins) ? scan.plugins : [];
  const inLocalScan = new Set(localPlugins);
  let sameInLocalScan: ((plugin: NamedRecord) => number[]) | undefined;
  return (plugin) => {
    if (Array.isArray(plugin.paths) && plugin.paths.some((path) => existingPaths.has(textOf(path))))
      return true;
    if (inLocalScan.has(plugin)) return hasNameKey(plugin);
    sameInLocalScan ??= samePluginIndex(localPlugins);
    return sameInLocalScan(plugin).length > 0;
  };
}

/**
 * Whether a plug-in counts as installed on this computer: one of its recorded paths is among the
 * paths known to exist here, or the newest scan of this computer holds the same plug-in.
 */
export function isInstalledHere(
  plugin: NamedRecord,
  history: readonly ScanRecord[],
  computer: ThisComputer,
  existingPaths: ReadonlySet<string> = noPaths,
): boolean {
  return installedTest(history, computer, existingPaths)(plugin);
}

/** The most paths that one check may ask about; the backend refuses a longer list. */
export const mostPathsPerCheck = 100000;

/**
 * The paths of a scan's plug-ins worth asking the backend about: each once, in order, only those
 * that could name something on this computer (absolute), at most `mostPathsPerCheck`.
 */
export function pathsToCheck(scan: ScanRecord | undefined): string[] {
  const paths = new Set<string>();
  for (const plugin of scan && Array.isArray(scan.plugins) ? scan.plugins : []) {
    for (const path of Array.isArray(plugin.paths) ? plugin.paths : []) {
      if (paths.size >= mostPathsPerCheck) return [...paths];
      if (typeof path === "string" && path.startsWith("/")) paths.add(path);
    }
  }
  return [...paths];
}

/**
 * The paths known to exist, from the paths asked about and the backend's answer: one truth value
 * per path, by index. An answer of any other shape tells nothing: undefined.
 */
export function existingPathsFrom(paths: readonly string[], answer: unknown): Set<string> | undefined {
  if (!Array.isArray(answer) || answer.length !== paths.length) return undefined;
  return new Set(paths.filter((_, index) => answer[index] === true));
}
