// Where keyboard focus goes after a change that takes the focused control off the page (a card
// moved to the Trash, groups collapsed by a vendor change, a scan deleted): to a sensible
// neighbour, never to the page's body.
import { filterPlugins, pluginSearchText } from "./library_view";
import { pluginKey } from "./names";
import type { LibraryPlugin } from "./records";
import { displayVendor, groupByVendor } from "./vendors";

export type FocusRequest =
  | { target: "plugin"; key: string }
  | { target: "vendor"; name: string }
  /** The first vendor group of the library, else the search field. */
  | { target: "library" }
  | { target: "scan-button" }
  | { target: "scan-history" };

/**
 * The neighbour of a plug-in that leaves the view together with every plug-in of its name: the
 * next card of its group, else the previous one, else the next vendor group, else the previous
 * one, else the library.
 */
export function focusAfterRemoval(
  plugins: readonly LibraryPlugin[],
  searchText: string,
  removed: LibraryPlugin,
): FocusRequest {
  const shown = filterPlugins([...plugins], plugins.map(pluginSearchText), searchText);
  const groups = groupByVendor(shown);
  const removedKey = pluginKey(removed);
  const groupIndex = groups.findIndex((group) =>
    group.plugins.some((plugin) => pluginKey(plugin) === removedKey),
  );
  const group = groups[groupIndex];
  if (!group) return { target: "library" };
  const index = group.plugins.findIndex((plugin) => pluginKey(plugin) === removedKey);
  const stays = (plugin: LibraryPlugin) => plugin.name !== removed.name;
  const next =
    group.plugins.slice(index + 1).find(stays) ?? group.plugins.slice(0, index).reverse().find(stays);
  if (next) return { target: "plugin", key: pluginKey(next) };
  const neighbourGroup = groups[groupIndex + 1] ?? groups[groupIndex - 1];
  if (neighbourGroup) return { target: "vendor", name: neighbourGroup.name };
  return { target: "library" };
}

/** The header of the vendor group that a plug-in belongs to once its vendor has changed. */
export function focusOnVendorOf(plugin: LibraryPlugin): FocusRequest {
  return { target: "vendor", name: displayVendor(plugin) };
}
