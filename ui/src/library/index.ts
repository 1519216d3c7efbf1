// The interface's library model: records and their local storage, the library built from a scan,
// and reinstall notes. Pure functions over plain records; storage goes through `KeyValueStorage`
// (window.localStorage in the page, `memoryStorage()` in tests).

// Records that cross the command boundary.
export type { MachineIdentity, Plugin, RebuildPlan, RebuildRequest, ScanOptions } from "./backend_records";
// Building the library from the scanner's records.
export { applyBrandRule, buildLibrary, type VendorChoice } from "./build_library";
// Times and ids.
export { currentIsoTime, newId } from "./clock";
// Merging the cloud's rows into the local history and notes.
export {
  type HistoryAfterMerge,
  historyAfterMerge,
  instantOf,
  type MergedNotes,
  mergeNotes,
  mergeScans,
  type ScanMergeOptions,
} from "./cloud_merge";
// The rows of the cloud tables.
export {
  type NoteRow,
  noteConflictTarget,
  noteDeletionRow,
  noteRowsOf,
  noteSyncRow,
  type ScanRow,
  scanConflictTarget,
  scanFromRow,
  scanRowOf,
} from "./cloud_rows";
// Times and scans on screen.
export { formatDisplayTime, scanLabel } from "./display_time";
// The formats a default scan looks for.
export { defaultScanFormatsText } from "./formats";
// Installed on this computer.
export {
  comparablePath,
  currentPlatform,
  hasLocalPath,
  installedTest,
  isInstalledHere,
  isSamePlugin,
  isScanOfThisComputer,
  latestLocalScan,
  looksLocalPath,
  nameKeysOf,
  type PlatformHints,
} from "./installed";
// Plan texts cut into plain text and links.
export { linkifyText, type TextPiece } from "./linkify";
// Links to outside services.
export { faviconUrl, isWebAddress, planDownloadUrl, reinstallLink, webSearchUrl } from "./links";
// The state kept in local storage.
export {
  activeIdAfterMerge,
  addScan,
  chooseScan,
  ensureActiveScan,
  type HistoryChange,
  type HistoryState,
  historyLimit,
  type LoadedState,
  type LoadingState,
  type LocalState,
  loadLocalState,
  type NotesState,
  readStoredActiveScanId,
  readStoredHistory,
  readStoredNotes,
  readStoredNoteTimes,
  removeScan,
  startLoadingLocalState,
  storeActiveScanId,
  storeHistory,
  storeLastSyncAt,
  storeNotes,
  storeScanSettings,
} from "./local_state";
// Plug-in names and keys.
export {
  expandHookName,
  fileNameFromPath,
  groupKey,
  type NamedRecord,
  nameKey,
  pickName,
  pluginKey,
  stripVendorPrefix,
  unknownPluginKey,
} from "./names";
// Saving and deleting a reinstall note.
export {
  deleteNote,
  localOnlyNoteDeletionSync,
  localOnlyNoteSync,
  type NoteChange,
  type NoteChangeOptions,
  type NoteChangeResult,
  type NoteDeletionSync,
  type NoteSync,
  saveNote,
} from "./note_changes";
// Reinstall notes sealed in local storage.
export {
  createNoteProtection,
  isSealedEntry,
  type NoteProtection,
  type NoteSealer,
  NoteSealingError,
  noteSealingFailedText,
  type OpenedNotes,
  sealedNotePrefix,
  writeFailedText,
} from "./note_protection";
// Reinstall notes.
export {
  type AuthMethod,
  additionalNotesInput,
  authMethodLabel,
  authMethods,
  emptyNote,
  type NoteInput,
  type NotesMap,
  type NoteTextField,
  type NoteTimes,
  type NoteValue,
  normalizeNote,
  noteHasContent,
  noteSummary,
  noteTextFields,
  parseStoredNote,
  pluginNoteKey,
  type ReinstallNote,
  serializeNote,
  vendorNoteKey,
} from "./notes";
// The package manager as a way back.
export {
  canInstallPackages,
  distributionFamilyOf,
  installablePackages,
  isDebianPackageName,
  type PackageInstall,
  packageInstallFor,
  packageInstallForAll,
  packageManagerMethod,
} from "./package_install";
// The Reinstall Wizard's plan cache.
export {
  loadPlanCache,
  type PlanCacheEntry,
  planCacheKey,
  planCacheVersion,
  readCachedPlan,
  storeCachedPlan,
} from "./plan_cache";
// What the wizard reads from a rebuild plan.
export {
  planFlags,
  planManagerName,
  planMethodText,
  planNotes,
  planSteps,
  planStoredDownloadUrl,
} from "./rebuild_plan";
// The scan history's records and the scan settings.
export {
  type LibraryPlugin,
  normalizeLibraryPlugin,
  normalizeMachineName,
  normalizePlatform,
  normalizeScan,
  normalizeScanSettings,
  type ScanRecord,
  type ScanSettings,
  splitFolderList,
  thisComputerName,
  toScanCommandOptions,
  unknownPlatform,
  unknownPluginName,
  unknownVendor,
} from "./records";
// The Reinstall Wizard's state and transitions.
export {
  type AllWizard,
  clearedPlan,
  hasPlan,
  isActiveWizardPlugin,
  loadingPlan,
  missingWizard,
  noPlan,
  type PlanState,
  type SingleWizard,
  selectWizardPlugin,
  singleWizard,
  toggleWizardVendor,
  type WizardState,
  type WizardStep,
  withActivePlugin,
} from "./reinstall_wizard";
// The saved-info card of a plug-in's reinstall note.
export { hiddenPassword, type SavedInfoRow, savedInfoRows } from "./saved_info";
// Local storage.
export {
  browserStorage,
  isFlagSet,
  type KeyValueStorage,
  memoryStorage,
  setFlag,
  storageKeys,
  storageWriteFailedText,
  type WriteOutcome,
  writeItems,
} from "./storage";
// The cloud sync status line and cloud errors.
export {
  deletedNoteSyncedText,
  errorMessage,
  messageSaysSignedOut,
  noteDeleteFailedText,
  noteSyncedText,
  noteSyncFailedText,
  ownMessage,
  syncedText,
  syncStatusTexts,
} from "./sync_status";
// Vendors.
export {
  displayVendor,
  groupByVendor,
  isPlaceholderVendor,
  type VendorGroup,
  vendorBadge,
} from "./vendors";
