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

/** What the window's shell defines on `window` before the page's scripts run. */
export interface NativeHost {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  appVersion(): Promise<string>;
  openUrl(url: string): Promise<void>;
  siteUrl(): Promise<string>;
  cloudBackend(): Promise<CloudSettings>;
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

/** The computer's name and platform; never fails. */
export function getMachineIdentity(): Promise<MachineIdentity> {
  return invoke<MachineIdentity>("get_machine_identity");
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
