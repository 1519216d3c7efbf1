// The library view as the screens draw it. Search texts are prepared once per scan and the
// installed test once per history and answer of the path check, so a keystroke only filters and
// groups.
import { useMemo } from "react";
import { thisComputerOf } from "../library/installed";
import type { LibraryView } from "../library/library_view";
import { activeScanOf, deriveLibraryView, installedFlags, pluginSearchText } from "../library/library_view";
import { existingPathsFor } from "../library/path_answers";
import { useApp } from "./use_app";

export function useLibraryView(): LibraryView {
  const history = useApp((state) => state.library.history);
  const activeScanId = useApp((state) => state.library.activeScanId);
  const typed = useApp((state) => state.library.searchText);
  const machine = useApp((state) => state.library.machine);
  // The same set until an answer for this very scan arrives: answers for other scans redraw nothing.
  const existingPaths = useApp((state) => existingPathsFor(state.library.existingPaths, activeScanId));
  const scan = useMemo(() => activeScanOf(history, activeScanId), [history, activeScanId]);
  const searchTexts = useMemo(() => (scan ? scan.plugins.map(pluginSearchText) : []), [scan]);
  const installed = useMemo(
    () => installedFlags(scan, history, thisComputerOf(machine), existingPaths),
    [scan, history, machine, existingPaths],
  );
  return useMemo(
    () => deriveLibraryView(scan, searchTexts, installed, typed),
    [scan, searchTexts, installed, typed],
  );
}
