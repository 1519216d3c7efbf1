// The settings: the scan settings as last chosen, the maker's site address and the running version.
import type { ScanSettings } from "../../library/records";
import { normalizeScanSettings } from "../../library/records";

export interface SettingsFields {
  scanSettings: ScanSettings;
  /** The maker's site address: the build's, until the window's shell names its own. */
  siteUrl: string;
  /** The running version; empty until the shell has said. */
  appVersion: string;
}

export interface SettingsActions {
  restore(scanSettings: ScanSettings): void;
  /** The settings as edited in the dialog, held but not stored. */
  edit(settings: ScanSettings): void;
  /** The settings a scan starts with, held and stored. */
  save(settings: ScanSettings): void;
  /** The maker's site address without a trailing slash: the shell's, else the one held. */
  makerSiteUrl(): Promise<string>;
  /** Asks the maker's site for the published version, and offers a newer one. */
  checkForUpdate(): Promise<void>;
}

export type SettingsSlice = SettingsFields & SettingsActions;

export function initialSettings(siteUrl: string): SettingsFields {
  return { scanSettings: normalizeScanSettings(undefined), siteUrl, appVersion: "" };
}
