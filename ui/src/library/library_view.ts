// What the library view shows, derived from the active scan, the history and the search text.
import { useMemo } from "react";
import type { LibraryPlugin, ScanRecord, VendorGroup } from "../library";
import { groupByVendor, installedTest } from "../library";
import { type AppState, activeScanOf } from "./state";
import { useApp } from "./store_context";

export interface LibraryView {
  /** The active scan, if any. */
  scan: ScanRecord | undefined;
  plugins: LibraryPlugin[];
  groups: VendorGroup[];
  missingCount: number;
  isInstalled(plugin: LibraryPlugin): boolean;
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

/** The library view of a state, worked out afresh; actions use it, screens use the hook below. */
export function libraryViewOf(state: Pick<AppState, "history" | "activeScanId" | "searchText">): LibraryView {
  const scan = activeScanOf(state);
  const plugins = scan?.plugins ?? [];
  const isInstalledHere = installedTest(state.history);
  const installed = new Map(plugins.map((plugin) => [plugin, isInstalledHere(plugin)] as const));
  return deriveLibraryView(scan, plugins.map(pluginSearchText), installed, state.searchText);
}

/**
 * The library view as the screens draw it. Search texts are prepared once per scan and the
 * installed test once per history, so a keystroke only filters and groups.
 */
export function useLibraryView(): LibraryView {
  const history = useApp((state) => state.history);
  const activeScanId = useApp((state) => state.activeScanId);
  const typed = useApp((state) => state.searchText);
  const scan = useMemo(() => activeScanOf({ history, activeScanId }), [history, activeScanId]);
  const searchTexts = useMemo(() => (scan ? scan.plugins.map(pluginSearchText) : []), [scan]);
  const installed = useMemo(() => {
    const isInstalledHere = installedTest(history);
    return new Map((scan?.plugins ?? []).map((plugin) => [plugin, isInstalledHere(plugin)] as const));
  }, [scan, history]);
  return useMemo(
    () => deriveLibraryView(scan, searchTexts, installed, typed),
    [scan, searchTexts, installed, typed],
  );
}
