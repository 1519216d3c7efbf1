// The library and its scans: the scan history with the active scan, the view's search and open
// groups, the scan under way with its progress, this computer, and which of a scan's paths exist here.
import type { MachineIdentity } from "../../library/backend_records";
import type { HistoryState } from "../../library/local_state";
import type { ExistingPathsByScan } from "../../library/path_answers";
import { noAnswers } from "../../library/path_answers";
import type { LibraryPlugin, ScanRecord, ScanSettings } from "../../library/records";

export interface LibraryFields {
  /** The scans, newest first. */
  history: ScanRecord[];
  /** The scan the library shows; empty when none. */
  activeScanId: string;
  searchText: string;
  /** Vendor group name to expanded; a missing entry is collapsed. */
  expandedGroups: Record<string, boolean>;
  scanning: boolean;
  /** Which progress text the scan screen shows. */
  progressIndex: number;
  /** The machine card's notice about the last scan or deletion. */
  scanNotice: string;
  machine: MachineIdentity;
  /** Per scan id, the latest answer of the check of its plug-ins' paths on this computer. */
  existingPaths: ExistingPathsByScan;
}

/** What the vendor of an edited plug-in becomes: the typed vendor, or the scanner's on a reset. */
export type VendorChange = "save" | "reset";

export interface LibraryActions {
  /** Holds the history read at start; nothing is written. */
  restore(state: HistoryState): void;
  loadMachineIdentity(): Promise<void>;
  startScan(settings: ScanSettings): Promise<void>;
  chooseScan(scanId: string): void;
  /** Deletes a scan here, and in the cloud while signed in. */
  deleteScan(scanId: string): void;
  setSearchText(text: string): void;
  toggleGroup(name: string): void;
  revealPath(path: string): Promise<void>;
  /** Changes the vendor of one plug-in of the active scan. */
  changeVendor(pluginId: string, change: VendorChange, typedVendor: string): void;
  /** Takes every plug-in named as `plugin` out of the active scan, once its files are in the Trash. */
  removeTrashed(plugin: LibraryPlugin): void;
  /** Holds and stores the history that a cloud sync merged. */
  applySyncedHistory(state: HistoryState): void;
  /**
   * Asks which paths of the active scan's plug-ins exist on this computer now. It runs by itself
   * whenever the active scan changes; the window asks again when it regains the focus.
   */
  checkExistingPaths(): void;
  /** Resolves once no path check is under way or waiting. */
  whenPathsChecked(): Promise<void>;
}

export type LibrarySlice = LibraryFields & LibraryActions;

export const initialLibrary: LibraryFields = {
  history: [],
  activeScanId: "",
  searchText: "",
  expandedGroups: {},
  scanning: false,
  progressIndex: 0,
  scanNotice: "",
  machine: { name: "This Computer", platform: "Unknown" },
  existingPaths: noAnswers,
};
