// The rows of the cloud tables `scans` and `notes`: how a local scan becomes a row for an upload,
// and how a downloaded scan row becomes a scan again.
import type { LibraryPlugin, ScanRecord } from "./records";
import { normalizeScan } from "./records";
import { isRecord } from "./values";

/** One row of `scans`, unique on (`user_id`, `local_scan_id`). */
export interface ScanRow {
  user_id: string;
  local_scan_id: string;
  machine_name: string;
  platform: string;
  scanned_at: string;
  updated_at: string;
  deleted_at: string | null;
  plugin_count: number;
  /** The plug-ins, and the machine id of the scan when it has one. */
  scan_json: { plugins: LibraryPlugin[]; machineId?: string };
}

/** One row of `notes`, unique on (`user_id`, `note_key`). */
export interface NoteRow {
  user_id: string;
  note_key: string;
  note: string;
  updated_at: string;
  deleted_at: string | null;
}

/** The row that uploads one local scan; `uploadTime` stands in when the scan carries no time. */
export function scanRowOf(scan: ScanRecord, userId: string, uploadTime: string): ScanRow {
  const plugins = Array.isArray(scan.plugins) ? scan.plugins : [];
  return {
    user_id: userId,
    local_scan_id: scan.id,
    machine_name: scan.machineName,
    platform: scan.platform,
    scanned_at: scan.scannedAt,
    updated_at: scan.updatedAt || scan.scannedAt || uploadTime,
    deleted_at: scan.deletedAt || null,
    plugin_count: plugins.length,
    scan_json: scan.machineId ? { plugins, machineId: scan.machineId } : { plugins },
  };
}

/** The plug-in list of a row's `scan_json`: its `plugins` member, the value itself when a bare list. */
function pluginsOfScanJson(scanJson: unknown): unknown {
  if (Array.isArray(scanJson)) return scanJson;
  if (isRecord(scanJson) && scanJson.plugins !== undefined) return scanJson.plugins;
  return [];
}

/** A downloaded `scans` row as a scan; the row may be of any shape. */
export function scanFromRow(row: unknown): ScanRecord {
  const source = isRecord(row) ? row : {};
  return normalizeScan({
    id: source.local_scan_id,
    machineName: source.machine_name,
    platform: source.platform,
    machineId: isRecord(source.scan_json) ? source.scan_json.machineId : undefined,
    scannedAt: source.scanned_at,
    updatedAt: source.updated_at,
    deletedAt: source.deleted_at,
    plugins: pluginsOfScanJson(source.scan_json),
  });
}
