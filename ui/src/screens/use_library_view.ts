// The library view as the screens draw it, from the scans held whole. Search texts are prepared once
// per scan and the installed test once per set of held scans, so a keystroke only filters and groups.
import { useMemo } from "react";
import { thisComputerOf } from "../library/installed";
import type { LibraryView } from "../library/library_view";
import { activeScanOf, deriveLibraryView, installedFlags, pluginSearchText } from "../library/library_view";
import { useApp } from "./use_app";

export function useLibraryView(): LibraryView {
  const heldScans = useApp((state) => state.library.heldScans);
  const activeScanId = useApp((state) => state.library.activeScanId);
  const typed = useApp((state) => state.library.searchText);
  const machine = useApp((state) => state.library.machine);
  const scan = useMemo(() => activeScanOf(heldScans, activeScanId), [heldScans, activeScanId]);
  const searchTexts = useMemo(() => (scan ? scan.plugins.map(pluginSearchText) : []), [scan]);
  const installed = useMemo(
    () => installedFlags(scan, heldScans, thisComputerOf(machine)),
    [scan, heldScans, machine],
  );
  return useMemo(
    () => deriveLibraryView(scan, searchTexts, installed, typed),
    [scan, searchTexts, installed, typed],
  );
}
