// Moving a library by file and comparing scans: the export dialog (what to save, the passphrase
// typed twice or "Without notes"), the passphrase asked for a library file being imported, and the
// comparison of two scans of the history.
import type { LibraryContents, LibraryFileSummary, ScanComparison } from "../../host";
import type { ComparedPair } from "../../library/library_files";

export interface ExportDialogState {
  contents: LibraryContents;
  passphrase: string;
  confirmation: string;
  withoutNotes: boolean;
  /** Why the export did not go ahead: a problem of the fields, or the native side's text. */
  message: string;
  /** The file dialog or the export is under way. */
  busy: boolean;
}

/** The fields of the export dialog that the user changes. */
export type ExportFields = Pick<
  ExportDialogState,
  "contents" | "passphrase" | "confirmation" | "withoutNotes"
>;

export interface ImportPromptState {
  /** The library file chosen in the open dialog. */
  path: string;
  summary: LibraryFileSummary;
  passphrase: string;
  /** Why the import did not go ahead, such as the native side's text for a wrong passphrase. */
  message: string;
  busy: boolean;
}

export interface ComparisonState extends ComparedPair {
  /** The changes between the two scans; null until they are known, or when they cannot be. */
  result: ScanComparison | null;
  /** Why there is no result. */
  message: string;
  busy: boolean;
}

export interface LibraryFilesFields {
  exportDialog: ExportDialogState | null;
  importPrompt: ImportPromptState | null;
  /** An import is choosing, reading or merging its file. */
  importing: boolean;
  comparison: ComparisonState | null;
}

export interface LibraryFilesActions {
  openExport(): void;
  editExport(changes: Partial<ExportFields>): void;
  cancelExport(): void;
  /** Checks the passphrase, asks where to save, then writes the library file. */
  confirmExport(): Promise<void>;
  /** Asks where to save, then writes the active library as CSV. */
  exportCsv(): Promise<void>;
  /**
   * Asks which file to open and reads it; a file whose notes are sealed asks for the passphrase,
   * another is imported at once.
   */
  startImport(): Promise<void>;
  editImportPassphrase(passphrase: string): void;
  cancelImport(): void;
  confirmImport(): Promise<void>;
  /** Shows what changed between the default pair of scans (see `defaultComparedPair`). */
  openComparison(): Promise<void>;
  /** Compares another pair of scans. */
  chooseCompared(changes: Partial<ComparedPair>): Promise<void>;
  closeComparison(): void;
}

export type LibraryFilesSlice = LibraryFilesFields & LibraryFilesActions;

export const initialLibraryFiles: LibraryFilesFields = {
  exportDialog: null,
  importPrompt: null,
  importing: false,
  comparison: null,
};
