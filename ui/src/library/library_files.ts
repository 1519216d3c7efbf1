// The rules of moving a library by file and comparing scans, as the window applies them: the names
// the save dialog proposes, the check of the passphrase typed twice, the scans compared first, and
// the sentences that tell the user what an export or an import did.
import type { ThisComputer } from "./installed";
import type { ScanSummary } from "./records";
import { newestTwoScansOfThisComputer } from "./scan_diff";

export type LibraryFileKind = "library" | "csv";

/** What an export wrote, as the native side reports it. */
export interface LibraryExportReport {
  path: string;
  scans: number;
  /** Notes with content in the file. */
  notes: number;
  /** Deleted notes whose time the file keeps, so that the deletion reaches the other computer. */
  deletedNotes: number;
  /** Keys of notes that this computer's keys do not open: they are not in the file. */
  notesLeftOut: string[];
  /** False for an export without notes. */
  notesSealed: boolean;
}

/** What an import changed, as the native side reports it. The window reads the history and the notes again afterwards. */
export interface LibraryImportReport {
  scansAdded: number;
  /** Another computer's scans replaced by the file's copy, which was changed later. */
  scansUpdated: number;
  /** Already here. */
  scansSkipped: number;
  /** Not added: an import fills the history to 50 scans at most. */
  scansLeftOut: number;
  notesAdded: number;
  notesUpdated: number;
  notesDeleted: number;
  /** Changed here later than in the file, so kept. */
  notesKept: number;
  /** The active scan after the import. */
  activeScanId: string;
}

/** The name the save dialog proposes: "Rackward Library 2025-03-05.rackward" (the local date). */
export function suggestedFileName(now: Date, kind: LibraryFileKind): string {
  const day = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
    .map((part, index) => String(part).padStart(index === 0 ? 4 : 2, "0"))
    .join("-");
  return `Rackward Library ${day}.${kind === "library" ? "rackward" : "csv"}`;
}

export const passphraseMissingText = 'Type a passphrase for the notes, or tick "Without notes".';
export const passphrasesDifferText = "The two passphrases do not match.";

/** Why an export cannot start with these fields; null when it can. */
export function exportPassphraseProblem(
  passphrase: string,
  confirmation: string,
  withoutNotes: boolean,
): string | null {
  if (withoutNotes) return null;
  if (passphrase === "") return passphraseMissingText;
  if (passphrase !== confirmation) return passphrasesDifferText;
  return null;
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** What an export wrote, for the status line. */
export function exportOutcomeText(report: Omit<LibraryExportReport, "deletedNotes">): string {
  const parts = [counted(report.scans, "scan", "scans")];
  if (report.notesSealed) parts.push(counted(report.notes, "note", "notes"));
  let text = `Library saved to ${report.path} (${parts.join(", ")}${report.notesSealed ? "" : ", without notes"}).`;
  if (report.notesLeftOut.length > 0)
    text += ` ${counted(report.notesLeftOut.length, "note", "notes")} that this computer cannot open ${
      report.notesLeftOut.length === 1 ? "was" : "were"
    } left out.`;
  return text;
}

/** What a CSV export wrote, for the status line. */
export function csvOutcomeText(written: { path: string; plugins: number }): string {
  return `Saved ${counted(written.plugins, "plugin", "plugins")} as CSV to ${written.path}.`;
}

/** What an import changed, for the status line. */
export function importOutcomeText(report: Omit<LibraryImportReport, "activeScanId">): string {
  const scans = [`${counted(report.scansAdded, "scan", "scans")} added`];
  if (report.scansUpdated > 0) scans.push(`${report.scansUpdated} updated`);
  if (report.scansSkipped > 0) scans.push(`${report.scansSkipped} already here`);
  if (report.scansLeftOut > 0) scans.push(`${report.scansLeftOut} left out (the history keeps 50 scans)`);
  const notes = [`${counted(report.notesAdded, "note", "notes")} added`];
  if (report.notesUpdated > 0) notes.push(`${report.notesUpdated} updated`);
  if (report.notesDeleted > 0) notes.push(`${report.notesDeleted} deleted`);
  if (report.notesKept > 0) notes.push(`${report.notesKept} kept as changed here later`);
  return `Library imported: ${scans.join(", ")}; ${notes.join(", ")}.`;
}

/** Two scans of the history to compare, by id. */
export interface ComparedPair {
  olderScanId: string;
  newerScanId: string;
}

/**
 * The scans compared first: the newest two of this computer; else, when this computer has fewer
 * than two, the newest two of the history; null when the history has fewer than two.
 */
export function defaultComparedPair(
  history: readonly ScanSummary[],
  computer: ThisComputer,
): ComparedPair | null {
  const mine = newestTwoScansOfThisComputer(history, computer);
  if (mine) return { olderScanId: mine.older.id, newerScanId: mine.newer.id };
  const [newer, older] = history;
  return newer && older ? { olderScanId: older.id, newerScanId: newer.id } : null;
}
