// The local storage that keeps the interface's data across restarts: its keys, the small interface
// through which every read and write goes, and writes that report a refusal instead of throwing.

/** What the model needs of a store of text values under text keys (window.localStorage fits). */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Every key the interface stores under. */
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

/** The result of a write: a refused write (storage full) names the key and carries the error. */
export type WriteOutcome = { ok: true } | { ok: false; key: string; error: unknown };

/** The outcome of a write that went through. */
export const writeSucceeded: WriteOutcome = Object.freeze({ ok: true });

/** A status text for a write that the storage refused. */
export const storageWriteFailedText =
  "Could not save the change on this computer. The local storage may be full; the change stays until the window closes.";

/** The text under a key, or null; a storage that cannot be read counts as empty. */
export function readItem(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** Removes a key; a storage that refuses is left as it is. */
export function removeItem(storage: KeyValueStorage, key: string): void {
  try {
    storage.removeItem(key);
  } catch {
    // Nothing to do: the key stays and is read again next time.
  }
}

/**
 * Writes several keys as one change: each value replaces the whole key, and null removes it.
 * When the storage refuses one of them, the keys already written get their earlier values back, so
 * that keys written together never disagree, and the refusal is reported.
 */
export function writeItems(
  storage: KeyValueStorage,
  entries: ReadonlyArray<[string, string | null]>,
): WriteOutcome {
  const written: Array<[string, string | null]> = [];
  for (const [key, value] of entries) {
    const earlier = readItem(storage, key);
    try {
      if (value === null) storage.removeItem(key);
      else storage.setItem(key, value);
      written.push([key, earlier]);
    } catch (error) {
      for (const [writtenKey, earlierValue] of written.reverse()) {
        try {
          if (earlierValue === null) storage.removeItem(writtenKey);
          else storage.setItem(writtenKey, earlierValue);
        } catch {
          // The earlier value no longer fits either; the refusal below is what the caller hears.
        }
      }
      return { ok: false, key, error };
    }
  }
  return writeSucceeded;
}

/** Whether a one-time flag is set: its stored text is exactly "true". */
export function isFlagSet(storage: KeyValueStorage, key: string): boolean {
  return readItem(storage, key) === "true";
}

/** Sets a one-time flag. */
export function setFlag(storage: KeyValueStorage, key: string): WriteOutcome {
  return writeItems(storage, [[key, "true"]]);
}
