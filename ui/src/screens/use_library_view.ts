// The library view as the screens draw it, from the scans held whole. Search texts are prepared once
// per scan, when a search starts, and the installed test once per set of held scans and answer of the
// path check, so a keystroke only filters and groups.
import { useMemo } from "react";
import { thisComputerOf } from "../library/installed";
import type { LibraryView } from "../library/library_view";
import { activeScanOf, deriveLibraryView, installedFlags, pluginSearchText } from "../library/library_view";
import { existingPathsFor } from "../library/path_answers";
import { useApp } from "./use_app";

export function useLibraryView(): LibraryView {
  const heldScans = useApp((state) => state.library.heldScans);
  const activeScanId = useApp((state) => state.library.activeScanId);
  const typed = useApp((state) => state.library.searchText);
  const machine = useApp((state) => state.library.machine);
  // The same set until an answer for this very scan arrives: answers for other scans redraw nothing.
  const existingPaths = useApp((state) => existingPathsFor(state.library.existingPaths, activeScanId));
  const scan = useMemo(() => activeScanOf(heldScans, activeScanId), [heldScans, activeScanId]);
  // Prepared once the first letter is typed: a scan just made or chosen shows without them.
  const searching = typed !== "";
  const searchTexts = useMemo(
    () => (scan && searching ? scan.plugins.map(pluginSearchText) : []),
    [scan, searching],
  );
  const installed = useMemo(
    () => installedFlags(scan, heldScans, thisComputerOf(machine), existingPaths),
    [scan, heldScans, machine, existingPaths],
  );
  return useMemo(
    () => deriveLibraryView(scan, searchTexts, installed, typed),
    [scan, searchTexts, installed, typed],
  );
}
