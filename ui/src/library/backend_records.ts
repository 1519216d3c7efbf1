// Records that cross the command boundary, as the backend sends and receives them.

/**
 * One plug-in file or bundle found by a scan; the ten members always come in this order, followed
 * by `package`.
 */
export interface Plugin {
  name: string;
  vendor: string;
  vendor_domain: string;
  reinstall_url: string;
  vendor_confidence: number;
  vendor_sources: string[];
  raw_vendor: string;
  format: string;
  version: string;
  path: string;
  /** The installed package that owns the plug-in ("x42-plugins"); empty when none does. */
  package?: string;
}

/** Extra folders to scan and folders to leave out. */
export interface ScanOptions {
  includePaths: string[];
  excludePaths: string[];
}

/** This computer's name and platform, and this installation's machine id. */
export interface MachineIdentity {
  name: string;
  platform: string;
  /** 32 hexadecimal digits; empty where the id cannot be kept, absent before the backend answers. */
  machineId?: string;
  /** The Linux distribution's family ("debian"); empty or absent elsewhere and when unknown. */
  distribution_family?: string;
}

/** What the rebuild assistant answers for one plug-in; members beyond these pass through. */
export interface RebuildPlan {
  rebuildMethod?: string;
  managerName?: string;
  requiresLogin?: unknown;
  requiresIlok?: unknown;
  requiresLicenseManager?: unknown;
  steps?: string[];
  notes?: string;
  downloadUrl?: string;
  urlVerified?: string;
  actionLabel?: string;
  [member: string]: unknown;
}

/** The arguments of get_rebuild_instructions; all six are always sent. */
export interface RebuildRequest {
  pluginName: string;
  vendor: string;
  platform: string;
  version: string;
  formats: string[];
  savedUrl: string;
}

/** Where the cloud backend project answers: its address and its publishable client key. */
export interface CloudSettings {
  url: string;
  publishableKey: string;
}
