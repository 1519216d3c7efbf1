// What the library view shows, worked out from the history, the active scan and the search text.
import type { ThisComputer } from "./installed";
import { installedTest } from "./installed";
import type { LibraryPlugin, ScanRecord } from "./records";
import type { VendorGroup } from "./vendors";
import { groupByVendor } from "./vendors";

export interface LibraryView {
  /** The active scan, if any. */
  scan: ScanRecord | undefined;
  plugins: LibraryPlugin[];
  groups: VendorGroup[];
  missingCount: number;
  isInstalled(plugin: LibraryPlugin): boolean;
}

/** The history entry whose id is the active id, if any. */
export function activeScanOf(history: readonly ScanRecord[], activeScanId: string): ScanRecord | undefined {
  if (!activeScanId) return undefined;
  return history.find((scan) => scan.id === activeScanId);
}

/** The text that the search field is matched against, lower-cased. */
export function pluginSearchText(plugin: LibraryPlugin): string {
  return [plugin.name, plugin.vendor, plugin.vendorDomain, plugin.rawVendor, ...plugin.vendorSources]
    .join(" ")
    .toLowerCase();
}

/** The plug-ins whose search text holds the typed text; the typed text is not trimmed. */
export function filterPlugins(
  plugins: LibraryPlugin[],
  searchTexts: string[],
  typed: string,
): LibraryPlugin[] {
  if (typed === "") return plugins;
  const wanted = typed.toLowerCase();
  return plugins.filter((_, index) => (searchTexts[index] ?? "").includes(wanted));
}

/**
 * Whether each plug-in of the scan is installed on this computer: by the paths of the scan known to
 * exist here, and by the history's evidence.
 */
export function installedFlags(
  scan: ScanRecord | undefined,
  history: readonly ScanRecord[],
  computer: ThisComputer,
  existingPaths: ReadonlySet<string>,
): ReadonlyMap<LibraryPlugin, boolean> {
  const isInstalledHere = installedTest(history, computer, existingPaths);
  return new Map((scan?.plugins ?? []).map((plugin) => [plugin, isInstalledHere(plugin)] as const));
}

export function deriveLibraryView(
  scan: ScanRecord | undefined,
  searchTexts: string[],
  installed: ReadonlyMap<LibraryPlugin, boolean>,
  typed: string,
): LibraryView {
  const plugins = scan ? filterPlugins(scan.plugins, searchTexts, typed) : [];
  const isInstalled = (plugin: LibraryPlugin) => installed.get(plugin) ?? false;
  return {
    scan,
    plugins,
    groups: groupByVendor(plugins),
    missingCount: plugins.reduce((count, plugin) => (isInstalled(plugin) ? count : count + 1), 0),
    isInstalled,
  };
}

/** The library view worked out afresh, for actions; the screens keep the steps apart to redraw less. */
export function libraryViewOf(
  history: readonly ScanRecord[],
  activeScanId: string,
  searchText: string,
  computer: ThisComputer,
  existingPaths: ReadonlySet<string>,
): LibraryView {
  const scan = activeScanOf(history, activeScanId);
  const plugins = scan?.plugins ?? [];
  return deriveLibraryView(
    scan,
    plugins.map(pluginSearchText),
    installedFlags(scan, history, computer, existingPaths),
    searchText,
  );
}
