// "Vendor reinstall info" / "Plugin reinstall info": the reinstall note under one note key.
import { useId } from "react";
import { notePrivacyText } from "../../library/note_privacy";
import type { NoteInput } from "../../library/notes";
import { additionalNotesInput, authMethods, noteHasContent } from "../../library/notes";
import type { NotesDialogState } from "../../store/notes/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";
import { NoteConflictPanel } from "./NoteConflictPanel";

function NoteFieldInput({ dialog, field }: { dialog: NotesDialogState; field: NoteInput }) {
  const editNote = useApp((state) => state.notes.edit);
  const toggleNotePassword = useApp((state) => state.notes.togglePassword);
  const id = useId();
  const value = String(dialog.working[field.field] ?? "");
  const change = (text: string) => editNote({ [field.field]: text });
  return (
    <div className="field">
      <label className="field__label" htmlFor={id}>
        {field.label}
      </label>
      {field.kind === "lines" ? (
        <textarea
          id={id}
          rows={3}
          value={value}
          placeholder={field.placeholder}
          onChange={(event) => change(event.target.value)}
        />
      ) : (
        <div className="field__row">
          <input
            id={id}
            type={field.kind === "secret" && !dialog.passwordShown ? "password" : "text"}
            autoComplete="off"
            value={value}
            placeholder={field.placeholder}
            onChange={(event) => change(event.target.value)}
          />
          {field.kind === "secret" && (
            <button type="button" className="button button--secondary" onClick={toggleNotePassword}>
              {dialog.passwordShown ? "Hide" : "Show"}
            </button>
          )}
        </div>
      )}
    </div>
  );
}

export function NotesDialog({ dialog }: { dialog: NotesDialogState }) {
  const storedNote = useApp((state) => state.notes.notes[dialog.key]);
  const editNote = useApp((state) => state.notes.edit);
  const cancelNotes = useApp((state) => state.notes.cancel);
  const saveNote = useApp((state) => state.notes.save);
  const deleteNote = useApp((state) => state.notes.remove);
  const conflict = useApp((state) => state.notes.sync.conflicts[dialog.key]);
  const keepThisVersion = useApp((state) => state.notes.keepThisVersion);
  const takeOtherVersion = useApp((state) => state.notes.takeOtherVersion);
  const methodId = useId();
  const method = dialog.working.authMethod;
  const fields = authMethods.find((entry) => entry.value === method)?.inputs ?? [];
  return (
    <Dialog labelledBy="notes-heading" onCancel={cancelNotes} className="dialog--form dialog--notes">
      <div className="dialog__symbol" aria-hidden="true">
        ✎
      </div>
      <h2 id="notes-heading" className="dialog__heading">
        {dialog.kind === "vendor" ? "Vendor reinstall info" : "Plugin reinstall info"}
      </h2>
      <p className="dialog__subtitle">{dialog.title}</p>
      <NotePrivacyLine />
      {conflict && (
        <NoteConflictPanel conflict={conflict} here={storedNote} passwordShown={dialog.passwordShown} />
      )}
      <div className="field">
        <label className="field__label" htmlFor={methodId}>
          Authentication Method
        </label>
        <select
          id={methodId}
          value={method}
          data-autofocus
          onChange={(event) => editNote({ authMethod: event.target.value })}
        >
          {authMethods.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {entry.label}
            </option>
          ))}
        </select>
      </div>
      {fields.map((field) => (
        <NoteFieldInput key={field.field} dialog={dialog} field={field} />
      ))}
      <NoteFieldInput dialog={dialog} field={additionalNotesInput} />
      {conflict ? (
        <div className="dialog__buttons">
          <button type="button" className="button button--quiet" onClick={cancelNotes}>
            Cancel
          </button>
          <button
            type="button"
            className="button button--secondary"
            disabled={dialog.busy || conflict.unreadable}
            onClick={() => void takeOtherVersion()}
          >
            Use the other version
          </button>
          <button
            type="button"
            className="button button--primary"
            disabled={dialog.busy}
            onClick={() => void keepThisVersion()}
          >
            Keep this version
          </button>
        </div>
      ) : (
        <div className="dialog__buttons dialog__buttons--split">
          <button
            type="button"
            className="button button--danger-quiet"
            disabled={!noteHasContent(storedNote)}
            onClick={() => void deleteNote()}
          >
            Delete Note
          </button>
          <div className="dialog__buttons-end">
            <button type="button" className="button button--quiet" onClick={cancelNotes}>
              Cancel
            </button>
            <button type="button" className="button button--primary" onClick={() => void saveNote()}>
              Save Info
            </button>
          </div>
        </div>
      )}
    </Dialog>
  );
}

/** Says who can read the note: sealed on this computer, and in the cloud only under the account's key. */
function NotePrivacyLine() {
  const signedIn = useApp((state) => state.account.session !== null);
  const cloudNotesReady = useApp((state) => state.account.noteKey.status === "ready");
  return <p className="notes-privacy">{notePrivacyText(signedIn, cloudNotesReady)}</p>;
}
