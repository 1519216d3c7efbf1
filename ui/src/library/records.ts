// The interface's records of the scan history and the normalisers that every record passes
// through, whether it comes from local storage, the cloud, the legacy inventory or a new scan.

import type { ScanOptions } from "./backend_records";
import { currentIsoTime, newId } from "./clock";
import { asRecord, firstText, isRecord, numberOf, textList, textOf } from "./values";

/** One plug-in of a scan's library: all formats and copies of the plug-in merged. */
export interface LibraryPlugin {
  name: string;
  /** The manual vendor when there is one, else the vendor that the scan found. */
  vendor: string;
  /** Typed by the user; empty when never edited or after a reset. */
  manualVendor: string;
  /** The vendor before the first manual edit: what a reset returns to. */
  originalVendor: string;
  vendorDomain: string;
  reinstallUrl: string;
  vendorConfidence: number;
  vendorSources: string[];
  rawVendor: string;
  machineName: string;
  platform: string;
  /** ISO time, or empty. */
  lastScannedAt: string;
  versions: string[];
  formats: string[];
  paths: string[];
  /** The installed packages that brought the plug-in's files, one per package, in scan order. */
  packages: string[];
}

/** One scan of the history: a snapshot of one computer's plug-ins. */
export interface ScanRecord {
  id: string;
  machineName: string;
  platform: string;
  /** The machine id of the installation that made the scan; absent in scans made before scans carried it. */
  machineId?: string;
  scannedAt: string;
  updatedAt: string;
  /** Null for every scan of the local history; set only on cloud rows of deleted scans. */
  deletedAt: string | null;
  plugins: LibraryPlugin[];
}

/** The machine name of a computer whose name could not be read. */
export const thisComputerName = "This Computer";
/** The platform of a computer whose platform could not be read. */
export const unknownPlatform = "Unknown";
/** The name of a plug-in without a name. */
export const unknownPluginName = "Unknown Plugin";
/** The vendor of a plug-in without a real vendor. */
export const unknownVendor = "Unknown vendor";

/** Trims a computer name; an empty name and "This Mac" read as "This Computer". */
export function normalizeMachineName(name: string): string {
  const trimmed = textOf(name).trim();
  return trimmed === "" || trimmed === "This Mac" ? thisComputerName : trimmed;
}

const platformSpellings: Record<string, string> = {
  macos: "macOS",
  "mac os": "macOS",
  windows: "Windows",
  win32: "Windows",
  linux: "Linux",
};

/** Trims a platform and gives the usual spelling of macOS, Windows and Linux; empty is "Unknown". */
export function normalizePlatform(platform: string): string {
  const trimmed = textOf(platform).trim();
  if (trimmed === "") return unknownPlatform;
  return platformSpellings[trimmed.toLowerCase()] ?? trimmed;
}

/** The `packages` list, or the scanner's single `package`. */
function packagesOf(source: Record<string, unknown>): string[] {
  if (Array.isArray(source.packages)) return textList(source.packages);
  const single = textOf(source.package);
  return single === "" ? [] : [single];
}

/**
 * A `LibraryPlugin` from any object: only the listed fields are kept, defaults are filled and the
 * scanner's snake_case spellings are accepted.
 */
export function normalizeLibraryPlugin(value: unknown): LibraryPlugin {
  const source = asRecord(value);
  return {
    name: firstText(source, "name") || unknownPluginName,
    vendor: firstText(source, "manualVendor", "vendor") || unknownVendor,
    manualVendor: firstText(source, "manualVendor", "manual_vendor"),
    originalVendor: firstText(source, "originalVendor", "original_vendor", "vendor"),
    vendorDomain: firstText(source, "vendorDomain", "vendor_domain"),
    reinstallUrl: firstText(source, "reinstallUrl", "reinstall_url"),
    vendorConfidence: numberOf(source.vendorConfidence) ?? numberOf(source.vendor_confidence) ?? 0,
    vendorSources: textList(
      Array.isArray(source.vendorSources) ? source.vendorSources : source.vendor_sources,
    ),
    rawVendor: firstText(source, "rawVendor", "raw_vendor"),
    machineName: normalizeMachineName(firstText(source, "machineName")),
    platform: normalizePlatform(firstText(source, "platform")),
    lastScannedAt: firstText(source, "lastScannedAt"),
    versions: textList(source.versions),
    formats: textList(source.formats),
    paths: textList(source.paths),
    packages: packagesOf(source),
  };
}

/**
 * A `ScanRecord` from any object. Elements of `plugins` that are not objects are left out, so that
 * damaged data does not turn into "Unknown Plugin" cards. A scan without a machine id keeps none.
 */
export function normalizeScan(value: unknown): ScanRecord {
  const source = asRecord(value);
  const now = currentIsoTime();
  const deletedAt = firstText(source, "deletedAt", "deleted_at");
  const machineId = firstText(source, "machineId").trim();
  return {
    id: firstText(source, "id") || newId(),
    machineName: normalizeMachineName(firstText(source, "machineName")),
    platform: normalizePlatform(firstText(source, "platform")),
    ...(machineId === "" ? {} : { machineId }),
    scannedAt: firstText(source, "scannedAt") || now,
    updatedAt: firstText(source, "updatedAt", "updated_at", "scannedAt") || now,
    deletedAt: deletedAt === "" ? null : deletedAt,
    plugins: Array.isArray(source.plugins) ? source.plugins.filter(isRecord).map(normalizeLibraryPlugin) : [],
  };
}

/** The scan settings dialog's record, kept between runs. */
export interface ScanSettings {
  mode: "default" | "custom";
  /** One folder per line. */
  includeFoldersText: string;
  excludeFoldersText: string;
  [member: string]: unknown;
}

function settingsText(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** Settings from any value; other members of an object are kept as they are. */
export function normalizeScanSettings(value: unknown): ScanSettings {
  if (!isRecord(value)) return { mode: "default", includeFoldersText: "", excludeFoldersText: "" };
  return {
    ...value,
    mode: value.mode === "custom" ? "custom" : "default",
    includeFoldersText: settingsText(value.includeFoldersText),
    excludeFoldersText: settingsText(value.excludeFoldersText),
  };
}

/** Splits folder text at every run of line feeds and commas; pieces are trimmed, empty ones dropped. */
export function splitFolderList(text: string): string[] {
  return textOf(text)
    .split(/[\n,]+/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** What a scan with these settings passes to `scan_plugins`: both lists empty in default mode. */
export function toScanCommandOptions(settings: ScanSettings): ScanOptions {
  const normalized = normalizeScanSettings(settings);
  if (normalized.mode !== "custom") return { includePaths: [], excludePaths: [] };
  return {
    includePaths: splitFolderList(normalized.includeFoldersText),
    excludePaths: splitFolderList(normalized.excludeFoldersText),
  };
}
