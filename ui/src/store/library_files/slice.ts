// Moving a library by file and comparing scans. The native side writes, reads and compares the
// files and the stored scans; here are the dialogs around it and what the window shows after.
import { thisComputerOf } from "../../library/installed";
import {
  csvOutcomeText,
  defaultComparedPair,
  exportOutcomeText,
  exportPassphraseProblem,
  importOutcomeText,
  suggestedFileName,
} from "../../library/library_files";
import type { SliceContext } from "../app_state";
import type {
  ComparisonState,
  ExportDialogState,
  ImportPromptState,
  LibraryFilesFields,
  LibraryFilesSlice,
} from "./state";
import { initialLibraryFiles } from "./state";

/** The native side's refusal as the user reads it. */
function messageOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export const passphraseNeededText = "Type the passphrase the notes of this file were sealed with.";
export const twoScansNeededText = "Comparing needs two scans in the history.";
export const sameScanText = "Choose two different scans to compare.";

export function libraryFilesSlice(context: SliceContext<LibraryFilesFields>): LibraryFilesSlice {
  const { set, get, env } = context;
  const files = () => get().libraryFiles;
  // The latest comparison asked for: an answer to an earlier one is not shown.
  let comparisonAsked = 0;

  function changeExport(changes: Partial<ExportDialogState>) {
    const dialog = files().exportDialog;
    if (dialog) set({ exportDialog: { ...dialog, ...changes } });
  }

  function changeImport(changes: Partial<ImportPromptState>) {
    const prompt = files().importPrompt;
    if (prompt) set({ importPrompt: { ...prompt, ...changes } });
  }

  function changeComparison(changes: Partial<ComparisonState>) {
    const comparison = files().comparison;
    if (comparison) set({ comparison: { ...comparison, ...changes } });
  }

  /** The save dialog for a kind of file; null when cancelled. A dialog that fails says why. */
  async function chooseSavePath(kind: "library" | "csv"): Promise<string | null> {
    try {
      return await env.host.chooseFile({
        mode: "save",
        kind,
        suggestedName: suggestedFileName(env.now(), kind),
      });
    } catch (error) {
      env.logger.error("The file dialog failed:", error);
      changeExport({ busy: false, message: messageOf(error) });
      return null;
    }
  }

  /** The window shows what the import left: the history, the scans held whole and the notes. */
  async function showImported() {
    try {
      const [active, history] = await Promise.all([env.data.readActiveScan(), env.data.readScanSummaries()]);
      await get().library.restore({ history, activeScanId: active.activeScanId, activeScan: active.scan });
      get().notes.reload(await env.data.readNotes());
    } catch (error) {
      env.logger.error("Could not read the library after the import:", error);
      get().window.say(`The library was imported, but could not be read again. ${messageOf(error)}`);
      return false;
    }
    get().account.requestFullSync("library-import");
    return true;
  }

  /** Imports the file; answers the native side's text when it refuses, null when it is done. */
  async function importFile(path: string, passphrase: string | null): Promise<string | null> {
    let report: Awaited<ReturnType<typeof env.host.importLibrary>>;
    try {
      report = await env.host.importLibrary(path, passphrase);
    } catch (error) {
      env.logger.error("Library import refused:", error);
      return messageOf(error);
    }
    set({ importPrompt: null });
    if (await showImported()) get().window.say(importOutcomeText(report));
    return null;
  }

  async function compare() {
    const comparison = files().comparison;
    if (!comparison) return;
    const asked = ++comparisonAsked;
    const { olderScanId, newerScanId } = comparison;
    if (olderScanId === newerScanId) {
      changeComparison({ result: null, message: sameScanText, busy: false });
      return;
    }
    changeComparison({ busy: true, message: "" });
    let result: Awaited<ReturnType<typeof env.host.compareScans>> | null = null;
    let message = "";
    try {
      result = await env.host.compareScans({ olderScanId, newerScanId });
    } catch (error) {
      env.logger.error("Could not compare the scans:", error);
      message = messageOf(error);
    }
    if (asked === comparisonAsked) changeComparison({ result, message, busy: false });
  }

  return {
    ...initialLibraryFiles,

    openExport() {
      set({
        exportDialog: {
          contents: "active-scan",
          passphrase: "",
          confirmation: "",
          withoutNotes: false,
          message: "",
          busy: false,
        },
      });
    },
    editExport(changes) {
      if (!files().exportDialog?.busy) changeExport({ ...changes, message: "" });
    },
    cancelExport() {
      if (!files().exportDialog?.busy) set({ exportDialog: null });
    },
    async confirmExport() {
      const dialog = files().exportDialog;
      if (!dialog || dialog.busy) return;
      const problem = exportPassphraseProblem(dialog.passphrase, dialog.confirmation, dialog.withoutNotes);
      if (problem) {
        changeExport({ message: problem });
        return;
      }
      changeExport({ busy: true, message: "" });
      const path = await chooseSavePath("library");
      if (!path) {
        changeExport({ busy: false });
        return;
      }
      try {
        const report = await env.host.exportLibrary(
          path,
          dialog.contents,
          dialog.withoutNotes ? null : dialog.passphrase,
        );
        set({ exportDialog: null });
        get().window.say(exportOutcomeText(report));
      } catch (error) {
        env.logger.error("Library export failed:", error);
        changeExport({ busy: false, message: messageOf(error) });
      }
    },
    async exportCsv() {
      const dialog = files().exportDialog;
      if (!dialog || dialog.busy) return;
      changeExport({ busy: true, message: "" });
      const path = await chooseSavePath("csv");
      if (!path) {
        changeExport({ busy: false });
        return;
      }
      try {
        const written = await env.host.exportLibraryCsv(path);
        set({ exportDialog: null });
        get().window.say(csvOutcomeText(written));
      } catch (error) {
        env.logger.error("CSV export failed:", error);
        changeExport({ busy: false, message: messageOf(error) });
      }
    },

    async startImport() {
      if (files().importing || files().importPrompt) return;
      set({ importing: true });
      try {
        const path = await env.host.chooseFile({ mode: "open", kind: "library" });
        if (!path) return;
        const summary = await env.host.inspectLibraryFile(path);
        if (summary.hasNotes) {
          set({ importPrompt: { path, summary, passphrase: "", message: "", busy: false } });
          return;
        }
        const refusal = await importFile(path, null);
        if (refusal !== null) get().window.say(refusal);
      } catch (error) {
        env.logger.error("Library import refused:", error);
        get().window.say(messageOf(error));
      } finally {
        set({ importing: false });
      }
    },
    editImportPassphrase(passphrase) {
      if (!files().importPrompt?.busy) changeImport({ passphrase, message: "" });
    },
    cancelImport() {
      if (!files().importPrompt?.busy) set({ importPrompt: null });
    },
    async confirmImport() {
      const prompt = files().importPrompt;
      if (!prompt || prompt.busy) return;
      if (prompt.passphrase === "") {
        changeImport({ message: passphraseNeededText });
        return;
      }
      changeImport({ busy: true, message: "" });
      const refusal = await importFile(prompt.path, prompt.passphrase);
      if (refusal !== null) changeImport({ busy: false, message: refusal });
    },

    async openComparison() {
      const { history, machine } = get().library;
      const pair = defaultComparedPair(history, thisComputerOf(machine));
      if (!pair) {
        get().window.say(twoScansNeededText);
        return;
      }
      set({ comparison: { ...pair, result: null, message: "", busy: false } });
      await compare();
    },
    async chooseCompared(changes) {
      if (!files().comparison) return;
      changeComparison({ ...changes, result: null });
      await compare();
    },
    closeComparison() {
      comparisonAsked++;
      set({ comparison: null });
    },
  };
}
