// The library and its scans: the scan history with the active scan, the view's search and open
// groups, the scan under way with its progress, this computer, and which of a scan's paths exist here.
//
// The window holds the summary of every scan (`history`) and only a few scans whole (`heldScans`):
// the active one and the newest scan of this computer, which the installed test compares with.
// Another scan is read whole when it is chosen; a cloud sync reads the whole history for its own
// duration (`wholeHistory`).
import type { MachineIdentity } from "../../library/backend_records";
import type { HistoryAfterMerge } from "../../library/cloud_merge";
import type { HistoryState } from "../../library/local_state";
import type { ExistingPathsByScan } from "../../library/path_answers";
import { noAnswers } from "../../library/path_answers";
import type { LibraryPlugin, ScanRecord, ScanSettings, ScanSummary } from "../../library/records";

export interface LibraryFields {
  /** Every scan of the history, newest first, without its plug-ins. */
  history: ScanSummary[];
  /** The scans held whole: the active one, and the newest of this computer once it is known. */
  heldScans: ScanRecord[];
  /** Whether the stored history has been read at start; until then nothing says it is empty. */
  historyLoaded: boolean;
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

/**
 * When a change of the history is written: at once, or once the window has drawn it, so that a large
 * scan's write does not hold up showing it. Either way it is reported saved only once written.
 */
export type WriteTiming = "now" | "after-paint";

/** What the vendor of an edited plug-in becomes: the typed vendor, or the scanner's on a reset. */
export type VendorChange = "save" | "reset";

/** What start-up read of the history: every scan's summary and the active scan whole. */
export interface RestoredHistory {
  history: ScanSummary[];
  activeScanId: string;
  activeScan: ScanRecord | undefined;
}

export interface LibraryActions {
  /**
   * Holds the history read at start (or nothing, when it could not be read), or read again after an
   * import, once the scans that the view needs whole are read too; nothing is written.
   */
  restore(restored: RestoredHistory): Promise<void>;
  loadMachineIdentity(): Promise<void>;
  startScan(settings: ScanSettings): Promise<void>;
  /** Makes a scan active, reading it whole first when it is not held. */
  chooseScan(scanId: string): Promise<void>;
  /** Deletes a scan here, and in the cloud while signed in. */
  deleteScan(scanId: string): Promise<void>;
  setSearchText(text: string): void;
  toggleGroup(name: string): void;
  revealPath(path: string): Promise<void>;
  /** Changes the vendor of one plug-in of the active scan. */
  changeVendor(pluginId: string, change: VendorChange, typedVendor: string): Promise<void>;
  /** Takes every plug-in named as `plugin` out of the active scan, once its files are in the Trash. */
  removeTrashed(plugin: LibraryPlugin): Promise<void>;
  /**
   * The whole history, every scan with its plug-ins, for a cloud sync: read from the local data,
   * with the scans held here as they are here.
   */
  wholeHistory(): Promise<ScanRecord[]>;
  /**
   * Holds whole the scans needed now (the shown one, this computer's newest, those waiting for a
   * choice against the cloud's copy) and lets go of the others.
   */
  holdNeededScans(): Promise<void>;
  /**
   * Lays a cloud merge over the whole history as it is now: `merge` is given the whole history and
   * the active id and answers what the merge leaves. The history is held and the scans that the
   * merge changed are written.
   */
  applySyncedHistory(merge: (current: HistoryState) => HistoryAfterMerge): Promise<void>;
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
  heldScans: [],
  historyLoaded: false,
  activeScanId: "",
  searchText: "",
  expandedGroups: {},
  scanning: false,
  progressIndex: 0,
  scanNotice: "",
  machine: { name: "This Computer", platform: "Unknown" },
  existingPaths: noAnswers,
};
