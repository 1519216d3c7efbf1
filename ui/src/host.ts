// The only way from the interface to the native side: one typed wrapper per backend command
// and per shell service. Every wrapper returns a promise that rejects with the backend's error
// string as it stands.
import type {
  CloudSettings,
  MachineIdentity,
  Plugin,
  RebuildPlan,
  RebuildRequest,
  ScanOptions,
} from "./library/backend_records";
import type { LibraryExportReport, LibraryImportReport } from "./library/library_files";
import type {
  LocalDataStatus,
  LocalStorageImportReport,
  ScanHistoryChange,
  StoredActiveScan,
  StoredNotes,
  StoredNotesChange,
  StoredPlan,
  StoredScanSummary,
} from "./library/local_database";
import type { LocalStorageImport } from "./library/local_storage_import";
import type { OpenedLink } from "./library/opened_link";
import { isOpenedLink } from "./library/opened_link";
import type { ScanRecord } from "./library/records";

/** What the window's shell defines on `window` before the page's scripts run. */
export interface NativeHost {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  appVersion(): Promise<string>;
  openUrl(url: string): Promise<void>;
  siteUrl(): Promise<string>;
  cloudBackend(): Promise<CloudSettings>;
  /** The desktop's file dialog: the chosen path, or null when the user cancelled. */
  chooseFile?(request: FileDialogRequest): Promise<string | null>;
  /**
   * Calls `listener` with each event of that type the window has for the page, those that came
   * before anyone listened first; answers the function that ends the subscription.
   */
  subscribe?(type: "openedLink", listener: (detail: unknown) => void): () => void;
  /** The font families installed on this computer, where the shell lists them. */
  readonly fontFamilies?: readonly string[];
}

declare global {
  interface Window {
    rackwardHost?: NativeHost;
  }
}

/** Whether the page runs in the Rackward window, with its native side. */
export function isInWindow(): boolean {
  return typeof window !== "undefined" && window.rackwardHost !== undefined;
}

function nativeHost(): NativeHost {
  const host = typeof window === "undefined" ? undefined : window.rackwardHost;
  if (!host) throw "The Rackward window is not available.";
  return host;
}

async function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return (await nativeHost().invoke(command, args)) as T;
}

/** The font families installed on this computer; null where the shell does not list them. */
export function installedFontFamilies(): readonly string[] | null {
  const families = typeof window === "undefined" ? undefined : window.rackwardHost?.fontFamilies;
  return Array.isArray(families) ? families : null;
}

/** Scans the default plug-in folders, plus the given extra folders, without the excluded ones. */
export function scanPlugins(options?: ScanOptions): Promise<Plugin[]> {
  return invoke<Plugin[]>("scan_plugins", options ? { options } : {});
}

/** Shows a file in the file manager. */
export function revealInFinder(path: string): Promise<null> {
  return invoke<null>("reveal_in_finder", { path });
}

/** The computer's name and platform, and this installation's machine id; never fails. */
export function getMachineIdentity(): Promise<MachineIdentity> {
  return invoke<MachineIdentity>("get_machine_identity");
}

/**
 * Which of the paths name a file or a folder on this computer now: one truth value per path, by
 * index. A path that is not absolute, holds a NUL or is longer than 4,096 bytes is absent; more
 * than 100,000 paths are refused.
 */
export function findExistingPaths(paths: string[]): Promise<boolean[]> {
  return invoke<boolean[]>("find_existing_paths", { paths });
}

/** Moves every given file or bundle to the Trash. */
export function movePluginsToTrash(paths: string[]): Promise<null> {
  return invoke<null>("move_plugins_to_trash", { paths });
}

/** Asks the rebuild assistant how to reinstall one plug-in. */
export function getRebuildInstructions(request: RebuildRequest): Promise<RebuildPlan | unknown> {
  return invoke<RebuildPlan | unknown>("get_rebuild_instructions", { ...request });
}

/** Brings the vendor catalogue up to date from the maker's site; answers with a status text. */
export function refreshVendorAliasCache(): Promise<string> {
  return invoke<string>("refresh_vendor_alias_cache");
}

/** Seals note texts for storage, each under its note key, with the key from the credential store. */
export function protectNoteValues(values: Record<string, string>): Promise<Record<string, string>> {
  return invoke<Record<string, string>>("protect_note_values", { values });
}

/** Opens sealed note texts; null for each one that cannot be opened. */
export function unprotectNoteValues(values: Record<string, string>): Promise<Record<string, string | null>> {
  return invoke<Record<string, string | null>>("unprotect_note_values", { values });
}

/** Why a sealed note value does not open on this computer. */
export type UnopenedNoteReason = "no-key" | "key-not-found" | "damaged";

/** What opening the stored notes found, with the sentences the window shows about the rest. */
export interface NoteOpening {
  /** Each value opened, or null when it does not open. */
  values: Record<string, string | null>;
  /** Why each null value does not open; keyId names the missing key when the value names one. */
  unopened: Record<string, { reason: UnopenedNoteReason; keyId: string | null }>;
  /** Note keys of values that opened but should be stored again, so that the newest key seals them. */
  sealAgain: string[];
  report: {
    /** Such as "2 reinstall notes cannot be opened. Rackward keeps them as they are."; empty when all open. */
    summary: string;
    /** One sentence per reason, with its count. */
    reasons: string[];
    /** How to bring a missing key back; empty when no key is missing. */
    restore: string;
    /** What the user should know about the stored keys (a key file refused or open to others). */
    notices: string[];
  };
}

/** Opens sealed note texts and says why each one that does not open cannot be opened. */
export function openNoteValues(values: Record<string, string>): Promise<NoteOpening> {
  return invoke<NoteOpening>("open_note_values", { values });
}

/** Keeps a notes key brought back (its text, from a key file or the keyring) beside the others. */
export function restoreNoteKey(key: string): Promise<{ keyId: string }> {
  return invoke<{ keyId: string }>("restore_note_key", { key });
}

/**
 * A cloud account's notes key as the cloud keeps it: wrapped under the password or the recovery
 * code (XChaCha20-Poly1305 under an Argon2id key); salt, nonce and ciphertext in base64.
 */
export interface WrappedAccountKey {
  version: 1;
  algorithm: "argon2id13-xchacha20poly1305";
  kind: "password" | "recovery-code";
  salt: string;
  opslimit: number;
  memlimit: number;
  nonce: string;
  ciphertext: string;
}

/** A new account key: both wrapped forms for the cloud, and the recovery code to show once. */
export interface NewAccountKey {
  passwordWrappedKey: WrappedAccountKey;
  recoveryWrappedKey: WrappedAccountKey;
  recoveryCode: string;
}

/** Why a cloud note value does not open. */
export type UnopenedCloudNoteReason = "not-sealed" | "other-key" | "damaged";

/** Makes the account's notes key at sign-up and keeps it on this computer. */
export function createAccountKey(userId: string, password: string): Promise<NewAccountKey> {
  return invoke<NewAccountKey>("create_account_key", { userId, password });
}

/** Unwraps the account's notes key with the password and keeps it on this computer. */
export function unlockAccountKey(
  userId: string,
  password: string,
  wrappedKey: WrappedAccountKey,
): Promise<null> {
  return invoke<null>("unlock_account_key", { userId, password, wrappedKey });
}

/** Unwraps the account's notes key with the recovery code and keeps it on this computer. */
export function unlockAccountKeyWithRecoveryCode(
  userId: string,
  recoveryCode: string,
  wrappedKey: WrappedAccountKey,
): Promise<null> {
  return invoke<null>("unlock_account_key_with_recovery_code", { userId, recoveryCode, wrappedKey });
}

/** The key kept here wrapped under a new password (a password change, or after a reset). */
export function rewrapAccountKey(
  userId: string,
  newPassword: string,
): Promise<{ passwordWrappedKey: WrappedAccountKey }> {
  return invoke<{ passwordWrappedKey: WrappedAccountKey }>("rewrap_account_key", { userId, newPassword });
}

/** The key kept here wrapped under a new recovery code, to show once. */
export function replaceRecoveryCode(
  userId: string,
): Promise<{ recoveryWrappedKey: WrappedAccountKey; recoveryCode: string }> {
  return invoke<{ recoveryWrappedKey: WrappedAccountKey; recoveryCode: string }>("replace_recovery_code", {
    userId,
  });
}

/** Whether this computer holds the account's notes key. */
export function hasAccountKey(userId: string): Promise<boolean> {
  return invoke<boolean>("has_account_key", { userId });
}

/** Removes the account's notes key from this computer (sign-out). */
export function forgetAccountKey(userId: string): Promise<null> {
  return invoke<null>("forget_account_key", { userId });
}

/** Seals note texts for the cloud with the account's key, each bound to its note key. */
export function sealCloudNoteValues(
  userId: string,
  values: Record<string, string>,
): Promise<Record<string, string>> {
  return invoke<Record<string, string>>("seal_cloud_note_values", { userId, values });
}

/** Opens cloud note values; null, with the reason, for each one that does not open. */
export function openCloudNoteValues(
  userId: string,
  values: Record<string, string>,
): Promise<{
  values: Record<string, string | null>;
  unopened: Record<string, UnopenedCloudNoteReason>;
}> {
  return invoke("open_cloud_note_values", { userId, values });
}

// The local data: the history, notes, settings, flags, sync time and plan cache in the application's
// database (the records are in library/local_database.ts). Each write names only what changed; the
// scans and plans go as their JSON text, so that they are stored as the model wrote them.

/** Opens the local data when it is not open yet, and says how it stands. */
export function readLocalDataStatus(): Promise<LocalDataStatus> {
  return invoke<LocalDataStatus>("read_local_data_status");
}

/** What the window reads first at start, before the rest of the history. */
export function readActiveScan(): Promise<StoredActiveScan> {
  return invoke<StoredActiveScan>("read_active_scan");
}

/** Every stored scan without its plug-ins, in history order: what the history list shows. */
export function readScanSummaries(): Promise<StoredScanSummary[]> {
  return invoke<StoredScanSummary[]>("read_scan_summaries");
}

/** The scans with the given ids, whole, in that order; null for an id the history does not hold. */
export function readScans(ids: readonly string[]): Promise<Array<ScanRecord | null>> {
  return invoke<Array<ScanRecord | null>>("read_scans", { ids });
}

/** The history in its order; the scan with `exceptScanId`, which the page holds already, comes as null. */
export function readScanHistory(exceptScanId: string): Promise<Array<ScanRecord | null>> {
  return invoke<Array<ScanRecord | null>>("read_scan_history", { exceptScanId });
}

export function changeScanHistory(change: ScanHistoryChange): Promise<null> {
  const args: Record<string, unknown> = {
    put: change.put.map((scan) => JSON.stringify(scan)),
    remove: change.remove,
  };
  if (change.order) args.order = change.order;
  if (change.activeScanId !== undefined) args.activeScanId = change.activeScanId;
  return invoke<null>("change_scan_history", args);
}

export function readNotes(): Promise<StoredNotes> {
  return invoke<StoredNotes>("read_notes");
}

export function changeNotes(change: StoredNotesChange): Promise<null> {
  return invoke<null>("change_notes", {
    put: change.put,
    remove: change.remove,
    noteUpdatedAt: change.noteUpdatedAt,
  });
}

/** The scan settings, flags and last-sync time under their storage keys. */
export function readStoredValues(): Promise<Record<string, string>> {
  return invoke<Record<string, string>>("read_stored_values");
}

/** Writes one of those values; null removes it. */
export function writeStoredValue(key: string, value: string | null): Promise<null> {
  return invoke<null>("write_stored_value", { key, value });
}

export function readRebuildPlan(cacheKey: string): Promise<StoredPlan | null> {
  return invoke<StoredPlan | null>("read_rebuild_plan", { cacheKey });
}

export function storeRebuildPlan(cacheKey: string, plan: unknown, cachedAt: string): Promise<null> {
  return invoke<null>("store_rebuild_plan", { cacheKey, plan: JSON.stringify(plan), cachedAt });
}

/** Imports what the local storage held, once, in one transaction (see `localStorageImport`). */
export function importLocalStorage(data: LocalStorageImport): Promise<LocalStorageImportReport> {
  return invoke<LocalStorageImportReport>("import_local_storage", { ...data });
}

/** What a library file holds: the active scan alone, or the whole history. */
export type LibraryContents = "active-scan" | "history";

/**
 * Writes the active scan or the whole history, with its vendor edits, to a library file at `path`
 * (absolute, as the save dialog gives it; written whole or not at all). The notes are sealed under
 * `passphrase`; null leaves them out.
 */
export function exportLibrary(
  path: string,
  contents: LibraryContents,
  passphrase: string | null,
): Promise<LibraryExportReport> {
  return invoke<LibraryExportReport>("export_library", { path, contents, passphrase });
}

/** What a library file holds, read without changing anything: whether to ask for a passphrase. */
export interface LibraryFileSummary {
  /** The format's version, such as "1.0". */
  version: string;
  exportedAt: string;
  /** Such as "Rackward 0.1.3". */
  exportedBy: string;
  contents: LibraryContents;
  scans: number;
  hasNotes: boolean;
}

/** Reads a library file's header; fails with a sentence for a file that cannot be imported. */
export function inspectLibraryFile(path: string): Promise<LibraryFileSummary> {
  return invoke<LibraryFileSummary>("inspect_library_file", { path });
}

/**
 * Adds a library file's scans to the history and merges its notes, in one transaction: a wrong
 * passphrase, a damaged file or one of a newer version changes nothing and fails with a sentence.
 * `passphrase` opens the file's notes; null for a file without notes.
 */
export function importLibrary(path: string, passphrase: string | null): Promise<LibraryImportReport> {
  return invoke<LibraryImportReport>("import_library", { path, passphrase });
}

/** One side of a comparison of two scans. */
export interface ComparedScan {
  id: string;
  scannedAt: string;
  machineName: string;
  platform: string;
  pluginCount: number;
}

/** Two stored scans compared, with the changes as the model's `diffScans` gives them. */
export interface ScanComparison {
  older: ComparedScan;
  newer: ComparedScan;
  counts: { added: number; removed: number; changed: number };
  vendors: Array<{
    vendor: string;
    added: Array<{ name: string; formats: string[]; versions: string[] }>;
    removed: Array<{ name: string; formats: string[]; versions: string[] }>;
    changed: Array<{ name: string; formats: string[]; fromVersions: string[]; toVersions: string[] }>;
  }>;
}

/**
 * Compares two stored scans, the older first; with no ids, the newest two of this computer. Fails
 * with a sentence when a scan is not stored or this computer has fewer than two.
 */
export function compareScans(
  scanIds: { olderScanId: string; newerScanId: string } | null,
): Promise<ScanComparison> {
  return invoke<ScanComparison>("compare_scans", scanIds ? { ...scanIds } : {});
}

/** Writes the active library as CSV (RFC 4180, UTF-8, a header row) to `path`. */
export function exportLibraryCsv(path: string): Promise<{ path: string; plugins: number }> {
  return invoke<{ path: string; plugins: number }>("export_library_csv", { path });
}

/**
 * What the desktop's file dialog is asked for: to save a new file (proposing a plain file name) or
 * to open one, of a kind of file the application writes.
 */
export interface FileDialogRequest {
  mode: "save" | "open";
  kind: "library" | "csv";
  suggestedName?: string;
}

/**
 * Shows the desktop's own file dialog; answers the chosen path, or null when the user cancelled. The
 * library file commands above take only the path chosen last in a dialog of their kind.
 */
export async function chooseFile(request: FileDialogRequest): Promise<string | null> {
  const host = nativeHost();
  if (!host.chooseFile) throw "The desktop's file dialog is not available in this window.";
  const chosen = await host.chooseFile(request);
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}

/** The application's version, such as "0.1.3". */
export function appVersion(): Promise<string> {
  return nativeHost().appVersion();
}

/** Opens an http, https, mailto or tel link in the default application. */
export function openUrl(url: string): Promise<void> {
  return nativeHost().openUrl(url);
}

/** The maker's web site base address, as the native side is configured. */
export function siteUrl(): Promise<string> {
  return nativeHost().siteUrl();
}

/** The cloud backend's project address and publishable key; both empty when the build has none. */
export function cloudBackend(): Promise<CloudSettings> {
  return nativeHost().cloudBackend();
}

/**
 * Calls `listener` with each rackward: link the desktop opens while the window is open, and with
 * the one it was started with; answers the function that ends the subscription. Outside the
 * window nothing is ever heard.
 */
export function onOpenedLink(listener: (link: OpenedLink) => void): () => void {
  const host = typeof window === "undefined" ? undefined : window.rackwardHost;
  if (!host?.subscribe) return () => {};
  return host.subscribe("openedLink", (detail) => {
    if (isOpenedLink(detail)) listener(detail);
  });
}
