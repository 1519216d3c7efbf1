// The kind and title under which the notes dialog shows a note known only by its key (a note that
// waits for the user's choice between two computers' versions): the vendor group or plug-in of the
// scans that the key names, the active scan first, else the key's own words.
import { pluginNoteKey, vendorNoteKey } from "./notes";
import type { ScanRecord } from "./records";
import { groupByVendor } from "./vendors";

export interface NoteTitle {
  kind: "vendor" | "plugin";
  title: string;
}

export function noteTitleOf(key: string, history: readonly ScanRecord[], activeScanId: string): NoteTitle {
  const kind = key.startsWith("plugin:") ? "plugin" : "vendor";
  const scans = [...history].sort((a, b) => Number(b.id === activeScanId) - Number(a.id === activeScanId));
  for (const scan of scans) {
    if (kind === "vendor") {
      const group = groupByVendor(scan.plugins).find((candidate) => vendorNoteKey(candidate.name) === key);
      if (group) return { kind, title: group.name };
    } else {
      const plugin = scan.plugins.find((candidate) => pluginNoteKey(candidate) === key);
      if (plugin) return { kind, title: plugin.name };
    }
  }
  return { kind, title: key.slice(key.indexOf(":") + 1) };
}
