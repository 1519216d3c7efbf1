// Asks for the passphrase that opens the notes of a library file being imported.
import { formatDisplayTime } from "../../library/display_time";
import type { ImportPromptState } from "../../store/library_files/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

export function ImportLibraryDialog({ prompt }: { prompt: ImportPromptState }) {
  const editImportPassphrase = useApp((state) => state.libraryFiles.editImportPassphrase);
  const cancelImport = useApp((state) => state.libraryFiles.cancelImport);
  const confirmImport = useApp((state) => state.libraryFiles.confirmImport);
  const { summary, busy } = prompt;
  const scans = `${summary.scans} ${summary.scans === 1 ? "scan" : "scans"}`;
  return (
    <Dialog labelledBy="import-library-heading" onCancel={cancelImport} className="dialog--form">
      <div className="dialog__symbol" aria-hidden="true">
        ↙
      </div>
      <h2 id="import-library-heading" className="dialog__heading">
        Import library
      </h2>
      <p className="dialog__text">
        {`This file holds ${scans} and reinstall notes sealed with a passphrase. Type it to add them to this computer.`}
      </p>
      <div className="preview">
        {prompt.path}
        <br />
        {`${summary.exportedBy}, ${formatDisplayTime(summary.exportedAt)}`}
      </div>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void confirmImport();
        }}
      >
        <label className="field">
          <span className="field__label">Passphrase</span>
          <input
            type="password"
            autoComplete="off"
            value={prompt.passphrase}
            disabled={busy}
            data-autofocus
            onChange={(event) => editImportPassphrase(event.target.value)}
          />
        </label>
        {prompt.message && (
          <p className="dialog__message" role="alert">
            {prompt.message}
          </p>
        )}
        <div className="dialog__buttons">
          <button type="button" className="button button--quiet" onClick={cancelImport}>
            Cancel
          </button>
          <button type="submit" className="button button--primary" aria-disabled={busy}>
            {busy ? "Importing..." : "Import"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
