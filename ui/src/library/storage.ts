// The webview's local storage, where earlier versions kept the interface's data: its keys and the
// reading of them, for the one-time carrying over into the local data (local_storage_import.ts).
// Nothing writes to it any more, so that an earlier version started again finds its data.

/** What the model needs of a store of text values under text keys (window.localStorage fits). */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Every key the interface stored under, which the local data keeps as the names of its values. */
export const storageKeys = Object.freeze({
  scanHistory: "rackward-scan-history",
  activeScanId: "rackward-active-scan-id",
  notes: "rackward-notes",
  noteUpdatedAt: "rackward-note-updated-at",
  lastSyncAt: "rackward-last-sync-at",
  scanOptions: "rackward-scan-options",
  backupPromptDismissed: "rackward-backup-prompt-dismissed",
  firstScanEducationDismissed: "rackward-first-scan-education-dismissed",
  pluginInventory: "rackward-plugin-inventory",
  rebuildPlanCache: "rackward-rebuild-plan-cache",
  noteSync: "rackward-note-sync",
  scanSync: "rackward-scan-sync",
});

/** The text under a key, or null; a storage that cannot be read counts as empty. */
export function readItem(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}
