// The account: the dialog in its four modes and its submit, the sign-out, and the watcher that
// follows every change of the session; with the sync actions of sync.ts, the account slice.
import type { AccountChange, CloudSession } from "../../cloud/cloud_port";
import { errorMessage, ownMessage, syncStatusTexts } from "../../library/sync_status";
import type { SliceContext } from "../app_state";
import { noteKeyActions } from "./note_key";
import type { AccountDialogState, AccountSlice, AccountSliceFields } from "./state";
import { initialAccount } from "./state";
import { syncActions } from "./sync";

/** How long after a session notification its full sync starts. */
const sessionSyncDelayMilliseconds = 250;

const accountTexts = Object.freeze({
  enterEmail: "Enter your email address.",
  resetSent: "Password reset email sent. Check your inbox.",
  resetFailed: "Could not send password reset email.",
  enterNewPassword: "Enter a new password with at least 6 characters.",
  passwordUpdated: "Password updated. You are signed in.",
  passwordUpdateFailed: "Could not update password.",
  enterEmailAndPassword: "Enter your email and password.",
  acceptTerms: "Please confirm that you agree to the Terms & Conditions and Privacy Policy.",
  confirmEmail: "Account created. Check your email to confirm your account, then sign in.",
  confirmFirst: "Sign in needs email confirmation first.",
  authenticationFailed: "Authentication failed.",
  recovery: "Enter a new password for your Rackward account.",
  linkUnusable: "This password reset link cannot be used. Ask for a new one from this computer.",
});

const accountStatusTexts = Object.freeze({
  accountCreated: "Account created. You are signed in.",
  signedIn: "Signed in.",
  passwordUpdated: "Password updated.",
  signedOut: "Signed out.",
  signedOutLocally: "Signed out locally. Restart the app if Supabase still shows an active session.",
});

const minimumPasswordLength = 6;

export function accountSlice(context: SliceContext<AccountSliceFields>): AccountSlice {
  const { set, get, env } = context;
  const account = () => get().account;

  function setDialog(changes: Partial<AccountDialogState>) {
    set({ dialog: { ...account().dialog, ...changes } });
  }

  /** A session from the dialog: it becomes current, the dialog closes and a full sync starts. */
  /**
   * `password` is the one the user typed: the backend's own notice of the sign-in may have emptied
   * the dialog's field already.
   */
  function signedInFromDialog(
    session: CloudSession,
    password: string,
    statusText: string,
    source: "signin" | "signup",
  ) {
    set({
      session,
      dialog: { ...account().dialog, open: false, password: "", message: "" },
      syncStatus: syncStatusTexts.signedInSyncing,
    });
    get().window.say(statusText);
    get().wizard.restoreStashed();
    account().requestFullSync(source);
    account().trackCloudWork(
      account()
        .prepareNoteKey(session, password)
        .then(() => account().requestFullSync("notes-key")),
    );
  }

  function onAccountChange(change: AccountChange) {
    if (change.kind === "signed-out") {
      set({ session: null, syncStatus: "", noteKey: initialAccount.noteKey });
      return;
    }
    const { session } = change;
    set(session ? { session } : { session, syncStatus: "" });
    if (change.kind === "password-recovery") {
      setDialog({
        open: true,
        mode: "reset",
        email: session?.email ?? account().dialog.email,
        password: "",
        newPassword: "",
        message: accountTexts.recovery,
      });
      return;
    }
    setDialog({ open: false, password: "", message: "" });
    set({ syncStatus: syncStatusTexts.signedInSyncing });
    get().wizard.restoreStashed();
    env.setTimeout(() => account().requestFullSync("auth-state-change"), sessionSyncDelayMilliseconds);
  }

  async function withBusy(work: () => Promise<void>) {
    set({ busy: true });
    setDialog({ message: "" });
    try {
      await work();
    } finally {
      set({ busy: false });
    }
  }

  async function submitForgot(email: string) {
    if (!email) {
      setDialog({ message: accountTexts.enterEmail });
      return;
    }
    await withBusy(async () => {
      try {
        await env.cloud.requestPasswordReset(email, `${await get().settings.makerSiteUrl()}/reset-password`);
        setDialog({ message: accountTexts.resetSent });
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.resetFailed });
      }
    });
  }

  async function submitReset() {
    const { newPassword } = account().dialog;
    if (newPassword.length < minimumPasswordLength) {
      setDialog({ message: accountTexts.enterNewPassword });
      return;
    }
    await withBusy(async () => {
      try {
        await env.cloud.updatePassword(newPassword);
        setDialog({ message: accountTexts.passwordUpdated, newPassword: "", password: "", open: false });
        get().window.say(accountStatusTexts.passwordUpdated);
        // The notes key goes under the new password, or asks for the recovery code where it is not held.
        const { session } = account();
        if (session)
          account().trackCloudWork(
            account()
              .prepareNoteKey(session, newPassword)
              .then(() => account().requestFullSync("notes-key")),
          );
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.passwordUpdateFailed });
      }
    });
  }

  async function submitCredentials(mode: "signin" | "signup", email: string) {
    const { password, termsAccepted } = account().dialog;
    if (!email || !password) {
      setDialog({ message: accountTexts.enterEmailAndPassword });
      return;
    }
    // The notes key is unlocked once the dialog's work is done, so that a sign-out is not held up.
    const after: { signedIn?: () => void } = {};
    await withBusy(async () => {
      try {
        if (mode === "signup") {
          if (!termsAccepted) {
            setDialog({ message: accountTexts.acceptTerms });
            return;
          }
          const session = await env.cloud.signUp(email, password);
          if (session)
            after.signedIn = () =>
              signedInFromDialog(session, password, accountStatusTexts.accountCreated, "signup");
          else setDialog({ message: accountTexts.confirmEmail, mode: "signin", password: "" });
          return;
        }
        const session = await env.cloud.signIn(email, password);
        if (session)
          after.signedIn = () => signedInFromDialog(session, password, accountStatusTexts.signedIn, "signin");
        else setDialog({ message: accountTexts.confirmFirst });
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.authenticationFailed });
      }
    });
    after.signedIn?.();
  }

  return {
    ...initialAccount,
    ...syncActions(context),
    ...noteKeyActions(context),
    restoreLastSyncAt: (lastSyncAt) => set({ lastSyncAt }),
    restoreScanSync(scanSync) {
      set({ scanSync });
      void get().library.holdNeededScans();
    },

    async watch() {
      const restored = await env.cloud.restoreSession();
      if (restored.status === "no-project") return;
      if (restored.status === "restored") set({ session: restored.session });
      await env.cloud.watchAccount(onAccountChange);
      // The password reset comes back from the mail through a rackward: link.
      env.host.onOpenedLink((link) => void account().openLink(link));
    },

    async openLink(link) {
      if ("failure" in link) {
        const { description, error } = link.failure;
        setDialog({ open: true, mode: "forgot", password: "", message: description || error });
        return;
      }
      await withBusy(async () => {
        try {
          const session = await env.cloud.openRecoveryLink(link);
          if (!session) throw new Error(accountTexts.linkUnusable);
          // Never a quiet sign-in: the dialog asks for the new password, naming the account.
          set({ session });
          setDialog({
            open: true,
            mode: "reset",
            email: session.email,
            password: "",
            newPassword: "",
            message: accountTexts.recovery,
          });
        } catch (error) {
          env.logger.warn("Password reset link refused:", errorMessage(error));
          setDialog({
            open: true,
            mode: "forgot",
            password: "",
            message: ownMessage(error) ?? accountTexts.linkUnusable,
          });
        }
      });
    },

    openDialog(mode, wizard) {
      if (wizard === "stash-wizard") get().wizard.stash();
      setDialog({ open: true, mode, message: "", password: "", newPassword: "", termsAccepted: false });
    },
    closeDialog() {
      setDialog({ open: false, message: "", password: "", newPassword: "", termsAccepted: false });
      get().wizard.dropStashed();
    },
    edit: (changes) => setDialog(changes),
    switchMode(mode) {
      if (mode === "forgot") setDialog({ mode, message: "", password: "" });
      else setDialog({ mode, message: "", termsAccepted: false, newPassword: "" });
    },

    async submit() {
      const { dialog, busy } = account();
      if (busy || !dialog.open) return;
      const email = dialog.email.trim();
      if (dialog.mode === "forgot") await submitForgot(email);
      else if (dialog.mode === "reset") await submitReset();
      else await submitCredentials(dialog.mode, email);
    },

    async signOut() {
      if (account().busy) return;
      set({
        busy: true,
        syncStatus: "",
        session: null,
        dialog: { ...account().dialog, open: false, message: "" },
        noteKey: initialAccount.noteKey,
        noteKeyDialog: initialAccount.noteKeyDialog,
      });
      get().wizard.discard();
      // The stored session goes first, whatever the backend answers, so that a restart is signed out.
      await env.cloud.forgetSession().catch((error) => {
        env.logger.error("The stored session could not be removed:", errorMessage(error));
      });
      get().window.say(accountStatusTexts.signedOut);
      try {
        await env.cloud.signOut();
      } catch (error) {
        env.logger.warn("Supabase sign out did not complete cleanly:", errorMessage(error));
        get().window.say(accountStatusTexts.signedOutLocally);
      } finally {
        set({ busy: false });
      }
    },

    openTermsPage: async () => get().window.openLink(`${await get().settings.makerSiteUrl()}/terms`),
    openPrivacyPage: async () => get().window.openLink(`${await get().settings.makerSiteUrl()}/privacy`),
  };
}
