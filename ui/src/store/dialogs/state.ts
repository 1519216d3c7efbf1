// The window's small dialogs: scan settings, the first-scan screen, the backup prompt, the update
// notice, the vendor edit, moving a plug-in to the Trash and deleting a scan.
import type { LibraryPlugin, ScanSummary } from "../../library/records";

export interface UpdateNotice {
  version: string;
  currentVersion: string;
  notes: string;
  downloadUrl: string;
}

export interface VendorEdit {
  pluginId: string;
  pluginName: string;
  currentVendor: string;
  originalVendor: string;
}

export interface DialogsFields {
  scanSettingsOpen: boolean;
  firstScanScreenOpen: boolean;
  backupPromptDismissed: boolean;
  updateNotice: UpdateNotice | null;
  vendorEdit: VendorEdit | null;
  vendorEditText: string;
  pluginAwaitingTrash: LibraryPlugin | null;
  trashBusy: boolean;
  scanAwaitingDeletion: ScanSummary | null;
}

export interface DialogsActions {
  restoreBackupPrompt(dismissed: boolean): void;
  openScanSettings(): void;
  /** Closes the scan settings, unless a scan runs. */
  closeScanSettings(): void;
  /** "Start scan": the default settings in default mode, the settings as edited in custom mode. */
  confirmScanSettings(): Promise<void>;
  /** After a first scan: the first-scan screen opens a moment later, unless closed once before. */
  offerFirstScanScreen(): Promise<void>;
  closeFirstScanScreen(): Promise<void>;
  signInFromFirstScanScreen(): void;
  dismissBackupPrompt(): Promise<void>;
  showUpdateNotice(notice: UpdateNotice): void;
  closeUpdateNotice(): void;
  openUpdateDownload(): Promise<void>;
  openVendorEdit(plugin: LibraryPlugin): void;
  setVendorEditText(text: string): void;
  cancelVendorEdit(): void;
  saveVendor(): Promise<void>;
  resetVendor(): Promise<void>;
  requestTrash(plugin: LibraryPlugin): void;
  cancelTrash(): void;
  confirmTrash(): Promise<void>;
  requestScanDeletion(): void;
  cancelScanDeletion(): void;
  confirmScanDeletion(): Promise<void>;
}

export type DialogsSlice = DialogsFields & DialogsActions;

export const initialDialogs: DialogsFields = {
  scanSettingsOpen: false,
  firstScanScreenOpen: false,
  backupPromptDismissed: false,
  updateNotice: null,
  vendorEdit: null,
  vendorEditText: "",
  pluginAwaitingTrash: null,
  trashBusy: false,
  scanAwaitingDeletion: null,
};
