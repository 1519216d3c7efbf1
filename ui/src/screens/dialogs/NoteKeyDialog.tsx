// The account's notes key: its recovery code, shown once when the key is made or replaced, and the
// unlock on a computer that does not hold the key, with the password or, after a password reset,
// the code.
import type { FormEvent } from "react";
import type { NoteKeyDialogState } from "../../store/account/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

const modeTexts = {
  "recovery-code": {
    heading: "Your recovery code",
    intro:
      "Your reinstall notes are sealed on this computer before they go to the cloud, so that nobody at the cloud can read them. Write this code down and keep it somewhere safe: it is shown only this once. If you forget your password, this code opens your notes again.",
    submit: "I have written it down",
  },
  unlock: {
    heading: "Unlock your cloud notes",
    intro:
      "This computer does not hold the key that opens your reinstall notes in the cloud. Enter your account password to unlock it here.",
    submit: "Unlock",
  },
  recover: {
    heading: "Unlock with your recovery code",
    intro:
      "Your password was reset, so it no longer opens the key of your reinstall notes in the cloud. Enter the recovery code you wrote down and your current password. Your notes in the cloud are kept as they are.",
    submit: "Unlock",
  },
  "new-code": {
    heading: "New recovery code",
    intro:
      "A new recovery code replaces the one you have: the old code no longer opens your cloud notes. Enter your account password to make it.",
    submit: "Make New Code",
  },
} as const;

const lostCodeText =
  "Without the recovery code, a computer where you were signed in before the reset still holds the key: sign in there with your new password and it unlocks the notes for your other computers.";

export function NoteKeyDialog({ dialog }: { dialog: NoteKeyDialogState }) {
  const edit = useApp((state) => state.account.editNoteKey);
  const submitNoteKey = useApp((state) => state.account.submitNoteKey);
  const close = useApp((state) => state.account.closeNoteKeyDialog);
  const openMode = useApp((state) => state.account.openNoteKeyDialog);
  const texts = modeTexts[dialog.mode];
  const showingCode = dialog.mode === "recovery-code";

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    void submitNoteKey();
  }

  return (
    <Dialog
      labelledBy="note-key-heading"
      // The code shows only once: it goes away by the button that says it was written down.
      onCancel={showingCode ? undefined : close}
      className="dialog--form"
    >
      <h2 id="note-key-heading" className="dialog__heading">
        {texts.heading}
      </h2>
      <p className="dialog__text">{texts.intro}</p>
      <form className="account-form" noValidate onSubmit={submit}>
        {showingCode && (
          <p className="note-key__code">
            <span className="visually-hidden">Recovery code: </span>
            <code>{dialog.recoveryCode}</code>
          </p>
        )}
        {dialog.mode === "recover" && (
          <label className="field">
            <span className="field__label">Recovery code</span>
            <input
              type="text"
              autoComplete="off"
              spellCheck={false}
              value={dialog.code}
              data-autofocus=""
              onChange={(event) => edit({ code: event.target.value })}
            />
          </label>
        )}
        {!showingCode && (
          <label className="field">
            <span className="field__label">Password</span>
            <input
              type="password"
              autoComplete="current-password"
              value={dialog.password}
              {...(dialog.mode !== "recover" ? { "data-autofocus": "" } : {})}
              onChange={(event) => edit({ password: event.target.value })}
            />
          </label>
        )}
        {dialog.mode === "recover" && <p className="field__hint">{lostCodeText}</p>}
        {dialog.mode === "unlock" && (
          <button type="button" className="link-button" onClick={() => openMode("recover")}>
            My password was reset: use the recovery code
          </button>
        )}
        {dialog.message && (
          <p className="account-form__message" role={dialog.busy ? "status" : "alert"}>
            {dialog.message}
          </p>
        )}
        <div className="dialog__buttons">
          {!showingCode && (
            <button type="button" className="button button--quiet" onClick={close}>
              Not now
            </button>
          )}
          <button
            type="submit"
            className="button button--primary"
            aria-disabled={dialog.busy}
            {...(showingCode ? { "data-autofocus": "" } : {})}
          >
            {dialog.busy ? "Working..." : texts.submit}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
