// Scan changes on their way to the cloud: each checked against the size the cloud takes before it
// is sent, then the checked write. A deletion that meets a change made on another computer is sent
// again from the cloud's revision: the user deleted the whole scan here, on purpose.
import type { ScanDeletion, ScanOutcome, ScanUpload } from "../library/scan_sync_state";
import type { CloudBackend, ScanChangeRow } from "./backend";

/** The most bytes a scan's JSON may have in the cloud, as the database writes it out. */
export const largestScanJson = 16_777_216;

/** The text the cloud refuses a larger scan with, shown as it stands. */
export const scanTooLargeText = "A scan can hold at most 16 MB in the cloud.";

/**
 * The bytes of a value's JSON as the database writes it out: the compact JSON, with a space after
 * each colon and each comma between members and elements.
 */
export function databaseJsonBytes(value: unknown): number {
  const compact = new TextEncoder().encode(JSON.stringify(value) ?? "null").length;
  let separators = 0;
  const count = (item: unknown) => {
    if (Array.isArray(item)) {
      separators += Math.max(0, item.length - 1);
      for (const element of item) count(element);
    } else if (typeof item === "object" && item !== null) {
      const members = Object.values(item).filter((member) => member !== undefined);
      separators += members.length + Math.max(0, members.length - 1);
      for (const member of members) count(member);
    }
  };
  count(value);
  return compact + separators;
}

function changeOf({ row, baseRevision }: ScanUpload): ScanChangeRow {
  return {
    local_scan_id: row.local_scan_id,
    machine_name: row.machine_name,
    platform: row.platform,
    ...(row.scanned_at ? { scanned_at: row.scanned_at } : {}),
    plugin_count: row.plugin_count,
    scan_json: row.scan_json,
    base_revision: baseRevision,
  };
}

/** Sends scan changes in one checked write; one outcome per change, in order. */
export async function uploadScans(
  backend: CloudBackend,
  uploads: readonly ScanUpload[],
): Promise<ScanOutcome[]> {
  const sent = uploads.filter((upload) => databaseJsonBytes(upload.row.scan_json) <= largestScanJson);
  const answers = sent.length > 0 ? await backend.saveScans(sent.map(changeOf)) : [];
  return uploads.map((upload): ScanOutcome => {
    const id = upload.row.local_scan_id;
    const index = sent.indexOf(upload);
    const answer = answers[index];
    if (index < 0) return { id, outcome: "too-large", message: scanTooLargeText };
    if (answer?.outcome === "saved") return { id, outcome: "saved", revision: answer.revision };
    if (answer?.outcome === "conflict")
      return { id, outcome: "conflict", row: answer, revision: answer.revision };
    throw new Error(`The cloud gave no answer for the scan ${id}.`);
  });
}

/** Sends deletions made here; answers the ids the cloud took. */
export async function uploadScanDeletions(
  backend: CloudBackend,
  deletions: readonly ScanDeletion[],
): Promise<string[]> {
  if (deletions.length === 0) return [];
  const change = (id: string, revision: number | null): ScanChangeRow => ({
    local_scan_id: id,
    deleted: true,
    base_revision: revision,
  });
  const answers = await backend.saveScans(deletions.map(({ id, baseRevision }) => change(id, baseRevision)));
  const again = deletions.flatMap(({ id }, index) => {
    const answer = answers[index];
    return answer?.outcome === "conflict" ? [change(id, answer.revision)] : [];
  });
  const rewritten = again.length > 0 ? await backend.saveScans(again) : [];
  const taken = deletions.filter((_, index) => answers[index]?.outcome === "saved").map(({ id }) => id);
  again.forEach((change, index) => {
    if (rewritten[index]?.outcome === "saved") taken.push(change.local_scan_id);
  });
  return taken;
}
