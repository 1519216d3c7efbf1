// Saves the library to a file of its own: the active scan or the whole history, with the vendor
// edits and the notes sealed under a passphrase typed twice (or left out), or the active library
// as CSV for spreadsheets.
import type { LibraryContents } from "../../host";
import type { ExportDialogState } from "../../store/library_files/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

const contentChoices: Array<{ value: LibraryContents; title: string; text: string }> = [
  { value: "active-scan", title: "Active scan", text: "The scan shown now, with its vendor edits." },
  { value: "history", title: "Whole history", text: "Every scan of the history, with their vendor edits." },
];

export function ExportLibraryDialog({ dialog }: { dialog: ExportDialogState }) {
  const editExport = useApp((state) => state.libraryFiles.editExport);
  const cancelExport = useApp((state) => state.libraryFiles.cancelExport);
  const confirmExport = useApp((state) => state.libraryFiles.confirmExport);
  const exportCsv = useApp((state) => state.libraryFiles.exportCsv);
  const { busy } = dialog;
  return (
    <Dialog labelledBy="export-library-heading" onCancel={cancelExport} className="dialog--form">
      <div className="dialog__symbol" aria-hidden="true">
        ↗
      </div>
      <h2 id="export-library-heading" className="dialog__heading">
        Export library
      </h2>
      <p className="dialog__text">
        Save your library to a file you can import on another computer, without an account. Reinstall notes
        are sealed with a passphrase: nobody can read them without it.
      </p>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void confirmExport();
        }}
      >
        <div className="mode-cards" role="radiogroup" aria-label="What to export">
          {contentChoices.map((choice) => (
            <label
              key={choice.value}
              className={`mode-card${dialog.contents === choice.value ? " is-chosen" : ""}`}
            >
              <input
                type="radio"
                name="export-contents"
                value={choice.value}
                checked={dialog.contents === choice.value}
                disabled={busy}
                data-autofocus={dialog.contents === choice.value ? "" : undefined}
                onChange={() => editExport({ contents: choice.value })}
              />
              <span className="mode-card__title">{choice.title}</span>
              <span className="mode-card__text">{choice.text}</span>
            </label>
          ))}
        </div>
        <div className="field field--inline">
          <input
            id="export-without-notes"
            type="checkbox"
            checked={dialog.withoutNotes}
            disabled={busy}
            onChange={(event) => editExport({ withoutNotes: event.target.checked })}
          />
          <label htmlFor="export-without-notes">Without notes</label>
        </div>
        {!dialog.withoutNotes && (
          <>
            <label className="field">
              <span className="field__label">Passphrase</span>
              <input
                type="password"
                autoComplete="new-password"
                value={dialog.passphrase}
                disabled={busy}
                onChange={(event) => editExport({ passphrase: event.target.value })}
              />
            </label>
            <label className="field">
              <span className="field__label">Passphrase again</span>
              <input
                type="password"
                autoComplete="new-password"
                value={dialog.confirmation}
                disabled={busy}
                onChange={(event) => editExport({ confirmation: event.target.value })}
              />
            </label>
            <p className="field__hint">
              You need this passphrase to open the notes when you import the file.
            </p>
          </>
        )}
        {dialog.message && (
          <p className="dialog__message" role="alert">
            {dialog.message}
          </p>
        )}
        <div className="dialog__buttons dialog__buttons--split">
          <button
            type="button"
            className="button button--secondary"
            aria-disabled={busy}
            onClick={() => void exportCsv()}
          >
            Export CSV...
          </button>
          <div className="dialog__buttons-end">
            <button type="button" className="button button--quiet" onClick={cancelExport}>
              Cancel
            </button>
            <button type="submit" className="button button--primary" aria-disabled={busy}>
              {busy ? "Saving..." : "Save Library File..."}
            </button>
          </div>
        </div>
      </form>
    </Dialog>
  );
}
