// Whether a plug-in of a saved scan counts as installed on this computer: by its own paths, or by
// the newest scan made on this computer.
import type { NamedRecord } from "./names";
import { fileNameFromPath, nameKey, unknownPluginKey } from "./names";
import type { ScanRecord } from "./records";
import { normalizePlatform, unknownPlatform } from "./records";
import { textOf } from "./values";

/** A path in the form in which paths are compared: forward slashes, lower case. */
export function comparablePath(path: string): string {
  return textOf(path).replaceAll("\\", "/").toLowerCase();
}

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

function looksLikeWindowsPath(comparable: string): boolean {
  return (
    /^[a-z]:\//.test(comparable) ||
    comparable.startsWith("//") ||
    comparable.includes("/program files/") ||
    comparable.includes("/program files (x86)/") ||
    comparable.includes("/common files/")
  );
}

function looksLikeMacPath(comparable: string): boolean {
  return ["/library/", "/users/", "/system/library/", "/applications/", "/volumes/"].some((place) =>
    comparable.startsWith(place),
  );
}

/**
 * Whether a path lies where plug-ins are installed on a computer of the given platform (by default
 * this one). Linux has no fixed plug-in places, so there every path does that is not plainly a Mac
 * or Windows one: otherwise every plug-in of a Mac's scan would count as installed on a Linux
 * computer. On unknown platforms every path looks local.
 */
export function looksLocalPath(path: string, platform: string = currentPlatform()): boolean {
  const comparable = comparablePath(path);
  if (platform === "Windows") return looksLikeWindowsPath(comparable);
  if (platform === "macOS") return comparable.startsWith("/library/") || comparable.startsWith("/users/");
  if (platform === "Linux") return !looksLikeMacPath(comparable) && !looksLikeWindowsPath(comparable);
  return true;
}

/** Whether one of a plug-in's paths looks local. */
export function hasLocalPath(plugin: { paths?: unknown }, platform: string = currentPlatform()): boolean {
  return Array.isArray(plugin.paths) && plugin.paths.some((path) => looksLocalPath(textOf(path), platform));
}

/** Whether a scan was made on this computer: same platform, or a plug-in with a local path. */
export function isScanOfThisComputer(scan: ScanRecord, platform: string = currentPlatform()): boolean {
  if (platform !== unknownPlatform && normalizePlatform(textOf(scan.platform)) === platform) return true;
  return Array.isArray(scan.plugins) && scan.plugins.some((plugin) => hasLocalPath(plugin, platform));
}

function scanInstant(scan: ScanRecord): number {
  const time = Date.parse(textOf(scan.scannedAt) || textOf(scan.updatedAt));
  return Number.isNaN(time) ? 0 : time;
}

/** The newest scan of this computer in the history; the earlier entry wins a tie. */
export function latestLocalScan(
  history: readonly ScanRecord[],
  platform: string = currentPlatform(),
): ScanRecord | undefined {
  let latest: ScanRecord | undefined;
  for (const scan of history) {
    if (!isScanOfThisComputer(scan, platform)) continue;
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

/** Whether two plug-ins are the same: a shared name key, or one key of six or more inside the other. */
export function isSamePlugin(first: NamedRecord, second: NamedRecord): boolean {
  return keysMatch(nameKeysOf(first), nameKeysOf(second));
}

function keysMatch(firstKeys: readonly string[], secondKeys: readonly string[]): boolean {
  return firstKeys.some((left) =>
    secondKeys.some((right) => {
      if (left === right) return true;
      const [shorter, longer] = left.length <= right.length ? [left, right] : [right, left];
      return shorter.length >= 6 && longer.includes(shorter);
    }),
  );
}

/**
 * The installed test for many plug-ins against one history: the newest scan of this computer and
 * the name keys of its local plug-ins are worked out once, not once per plug-in.
 */
export function installedTest(
  history: readonly ScanRecord[],
  platform: string = currentPlatform(),
): (plugin: NamedRecord) => boolean {
  const scan = latestLocalScan(history, platform);
  const localPlugins = scan && Array.isArray(scan.plugins) ? scan.plugins : [];
  const localKeys = localPlugins.filter((other) => hasLocalPath(other, platform)).map(nameKeysOf);
  return (plugin) => {
    if (hasLocalPath(plugin, platform)) return true;
    const keys = nameKeysOf(plugin);
    return localKeys.some((otherKeys) => keysMatch(keys, otherKeys));
  };
}

/**
 * Whether a plug-in counts as installed on this computer: one of its paths looks local, or the
 * newest scan of this computer in the history holds the same plug-in at a local path.
 */
export function isInstalledHere(
  plugin: NamedRecord,
  history: readonly ScanRecord[],
  platform: string = currentPlatform(),
): boolean {
  return installedTest(history, platform)(plugin);
}
