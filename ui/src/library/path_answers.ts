// What the checks of this computer's disk found, per scan: the paths of the scan's plug-ins that
// exist here. Each scan keeps only its own latest answer, so an answer never applies to another scan.
import type { ScanRecord } from "./records";

export type ExistingPathsByScan = ReadonlyMap<string, ReadonlySet<string>>;

export const noAnswers: ExistingPathsByScan = new Map();

const nothingKnown: ReadonlySet<string> = new Set();

/** The paths of a scan known to exist here; none until its first answer has come. */
export function existingPathsFor(byScan: ExistingPathsByScan, scanId: string): ReadonlySet<string> {
  return byScan.get(scanId) ?? nothingKnown;
}

/**
 * The answers with a scan's new answer in place of its old one, or without its answer when the
 * check failed (`found` undefined); answers of scans no longer in the history are dropped.
 */
export function withAnswer(
  byScan: ExistingPathsByScan,
  scanId: string,
  found: ReadonlySet<string> | undefined,
  history: readonly ScanRecord[],
): ExistingPathsByScan {
  const kept = new Map<string, ReadonlySet<string>>();
  for (const scan of history) {
    const answer = scan.id === scanId ? found : byScan.get(scan.id);
    if (answer) kept.set(scan.id, answer);
  }
  return kept;
}
