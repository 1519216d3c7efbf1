// The account dialog: sign in, create an account, ask for a password reset, or set a new password
// after a recovery link.
import { type FormEvent, useEffect, useId, useRef } from "react";
import logo from "../../assets/logo.png";
import type { AccountDialogState, AccountMode } from "../../store/account/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

interface ModeTexts {
  heading: string;
  intro: string;
  submit: string;
  switchQuestion: string;
  switchButton: string;
  switchTo: AccountMode;
}

const accessIntro = "Access cloud-synced scans and notes across your devices.";
const backToSignIn = {
  switchQuestion: "Remembered your password?",
  switchButton: "Back to Sign In",
  switchTo: "signin",
} as const;

/** Said before a reset: a new password does not open the notes sealed under the old one. */
export const resetKeyWarning =
  "A new password cannot open the reinstall notes you keep in the cloud by itself: after the reset, unlock them with your recovery code, or sign in with the new password on a computer where you are still signed in.";

const modeTexts: Record<AccountMode, ModeTexts> = {
  signin: {
    heading: "Sign in to Rackward",
    intro: accessIntro,
    submit: "Sign In",
    switchQuestion: "Don't have an account yet?",
    switchButton: "Create Account",
    switchTo: "signup",
  },
  signup: {
    heading: "Create your Rackward account",
    intro: accessIntro,
    submit: "Create Account",
    switchQuestion: "Already have an account?",
    switchButton: "Sign In Instead",
    switchTo: "signin",
  },
  forgot: {
    heading: "Reset your password",
    intro: "Enter your email and we'll send you a password reset link.",
    submit: "Send Reset Link",
    ...backToSignIn,
  },
  reset: {
    heading: "Set a new password",
    intro: "Enter a new password to finish recovering your account.",
    submit: "Update Password",
    ...backToSignIn,
  },
};

function TermsBox({ accepted }: { accepted: boolean }) {
  const sentenceId = useId();
  const editAccount = useApp((state) => state.account.edit);
  const openTermsPage = useApp((state) => state.account.openTermsPage);
  const openPrivacyPage = useApp((state) => state.account.openPrivacyPage);
  return (
    <div className="account-terms">
      <input
        id="account-terms"
        type="checkbox"
        // Named by the whole sentence, the two links' names with it.
        aria-labelledby={sentenceId}
        required
        checked={accepted}
        onChange={(event) => editAccount({ termsAccepted: event.target.checked })}
      />
      <span id={sentenceId}>
        <label htmlFor="account-terms">I have read and agree to the</label>{" "}
        <button type="button" className="link-button" onClick={() => void openTermsPage()}>
          Terms &amp; Conditions
        </button>{" "}
        and{" "}
        <button type="button" className="link-button" onClick={() => void openPrivacyPage()}>
          Privacy Policy
        </button>
        .
      </span>
    </div>
  );
}

export function AccountDialog({ dialog }: { dialog: AccountDialogState }) {
  const busy = useApp((state) => state.account.busy);
  const editAccount = useApp((state) => state.account.edit);
  const switchAccountMode = useApp((state) => state.account.switchMode);
  const submitAccount = useApp((state) => state.account.submit);
  const closeAccountDialog = useApp((state) => state.account.closeDialog);
  const { mode } = dialog;
  const texts = modeTexts[mode];
  const form = useRef<HTMLFormElement>(null);

  // A mode switch removes the control that asked for it ("Forgot password?"): the focus moves to the
  // new mode's first field instead of falling to the page.
  useEffect(() => {
    const focus = document.activeElement;
    if (mode && (focus === null || focus === document.body || !focus.isConnected))
      form.current?.querySelector<HTMLElement>("[data-autofocus], input")?.focus();
  }, [mode]);
  const showsEmail = mode !== "reset";
  const showsPassword = mode === "signin" || mode === "signup";

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    void submitAccount();
  }

  return (
    <Dialog
      labelledBy="account-heading"
      onCancel={closeAccountDialog}
      className="dialog--form account-dialog"
    >
      <div className="account-dialog__logo">
        <img src={logo} alt="Rackward" width={40} height={40} />
      </div>
      <h2 id="account-heading" className="dialog__heading">
        {texts.heading}
      </h2>
      <p className="dialog__text">{texts.intro}</p>
      {/* The terms box is checked by the submit itself, which words its own message. */}
      <form ref={form} className="account-form" noValidate onSubmit={submit}>
        {showsEmail && (
          <label className="field">
            <span className="field__label">Email</span>
            <input
              type="email"
              placeholder="you@example.com"
              autoComplete="email"
              value={dialog.email}
              data-autofocus=""
              onChange={(event) => editAccount({ email: event.target.value })}
            />
          </label>
        )}
        {showsPassword && (
          <label className="field">
            <span className="field__label">Password</span>
            <input
              type="password"
              placeholder="Minimum 6 characters"
              autoComplete={mode === "signup" ? "new-password" : "current-password"}
              value={dialog.password}
              onChange={(event) => editAccount({ password: event.target.value })}
            />
          </label>
        )}
        {mode === "reset" && dialog.email && (
          <p className="dialog__text">
            Account: <strong>{dialog.email}</strong>
          </p>
        )}
        {mode === "reset" && (
          <label className="field">
            <span className="field__label">New password</span>
            <input
              type="password"
              placeholder="Minimum 6 characters"
              autoComplete="new-password"
              value={dialog.newPassword}
              data-autofocus=""
              onChange={(event) => editAccount({ newPassword: event.target.value })}
            />
          </label>
        )}
        {mode === "signup" && <TermsBox accepted={dialog.termsAccepted} />}
        {mode === "signin" && (
          <button
            type="button"
            className="link-button account-form__forgot"
            onClick={() => switchAccountMode("forgot")}
          >
            Forgot password?
          </button>
        )}
        {mode === "forgot" && <p className="field__hint">{resetKeyWarning}</p>}
        {dialog.message && (
          <p className="account-form__message" role="alert">
            {dialog.message}
          </p>
        )}
        {/* Not disabled while busy: a disabled button drops the keyboard focus to the page. */}
        <button type="submit" className="button button--primary account-form__submit" aria-disabled={busy}>
          {busy ? "Working..." : texts.submit}
        </button>
      </form>
      <div className="account-dialog__divider">
        <span>or</span>
      </div>
      <p className="account-dialog__switch">
        {texts.switchQuestion}{" "}
        <button type="button" className="link-button" onClick={() => switchAccountMode(texts.switchTo)}>
          {texts.switchButton}
        </button>
      </p>
      <p className="dialog__note">
        Your current local scans stay on this machine until cloud sync is enabled.
      </p>
    </Dialog>
  );
}
