// The window's local data kept in the page's local storage, one key per kind of record, with the
// notes sealed through the window's note protection.
import {
  loadNoteSyncState,
  loadScanSyncState,
  storeNoteSyncState,
  storeScanSyncState,
} from "./cloud_sync_storage";
import type { LocalData } from "./local_data";
import {
  startLoadingLocalState,
  storeActiveScanId,
  storeHistory,
  storeLastSyncAt,
  storeNotes,
  storeScanSettings,
} from "./local_state";
import type { NoteProtection } from "./note_protection";
import { readCachedPlan, storeCachedPlan } from "./plan_cache";
import type { KeyValueStorage } from "./storage";
import { isFlagSet, setFlag, storageKeys } from "./storage";

export function localStorageData(storage: KeyValueStorage, protection: NoteProtection): LocalData {
  return {
    startLoading: () => startLoadingLocalState(storage, protection),
    saveHistory: (history, activeScanId) => storeHistory(storage, history, activeScanId),
    saveActiveScanId: (activeScanId) => storeActiveScanId(storage, activeScanId),
    saveNotes: (notes, noteUpdatedAt) => storeNotes(storage, protection, notes, noteUpdatedAt),
    saveLastSyncAt: (time) => storeLastSyncAt(storage, time),
    loadNoteSyncState: () => loadNoteSyncState(storage, protection),
    saveNoteSyncState: (state) => storeNoteSyncState(storage, protection, state),
    loadScanSyncState: () => loadScanSyncState(storage),
    saveScanSyncState: (state) => storeScanSyncState(storage, state),
    saveScanSettings: (settings) => storeScanSettings(storage, settings),
    isFlagSet: (flag) => isFlagSet(storage, storageKeys[flag]),
    setFlag: (flag) => setFlag(storage, storageKeys[flag]),
    cachedPlan: (key) => readCachedPlan(storage, key),
    saveCachedPlan: (key, plan, cachedAt) => storeCachedPlan(storage, key, plan, cachedAt),
  };
}
