// Library records for tests: a plug-in with a path of its name, and a scan whose times are its id.
import type { LibraryPlugin, ScanRecord } from "../records";
import { normalizeLibraryPlugin, normalizeScan } from "../records";

export function plugin(fields: Partial<LibraryPlugin>): LibraryPlugin {
  return normalizeLibraryPlugin({
    vendor: "Unknown vendor",
    paths: [`/Library/Audio/Plug-Ins/VST3/${fields.name}.vst3`],
    ...fields,
  });
}

export function scan(id: string, plugins: LibraryPlugin[], fields: Partial<ScanRecord> = {}): ScanRecord {
  return normalizeScan({
    id,
    scannedAt: id,
    updatedAt: id,
    machineName: "Studio",
    platform: "Linux",
    plugins,
    ...fields,
  });
}
