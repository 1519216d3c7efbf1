// The account: the dialog in its four modes and its submit, the sign-out, and the session watcher
// that follows every change of the session and starts a cloud sync.
import type { AuthChangeEvent } from "@supabase/supabase-js";
import {
  currentSession,
  requestPasswordReset,
  signIn,
  signOutWithin,
  signUp,
  updatePassword,
  watchSession,
} from "../cloud/account";
import type { CloudClient, CloudSession } from "../cloud/cloud_client";
import { siteUrl } from "../host";
import { clearedPlan, errorMessage, ownMessage, syncStatusTexts } from "../library";
import type { ActionContext, AppActions } from "./actions";
import type { AccountDialogState, AccountMode, WizardHandling } from "./state";

type AccountActions = Pick<
  AppActions,
  | "watchAccount"
  | "openAccountDialog"
  | "closeAccountDialog"
  | "editAccount"
  | "switchAccountMode"
  | "submitAccount"
  | "signOut"
  | "openTermsPage"
  | "openPrivacyPage"
  | "whenCloudIdle"
>;

/** How long the sign-out waits for the backend before it reports a local sign-out. */
export const signOutTimeoutMilliseconds = 5000;
/** How long after a session notification its full sync starts. */
export const sessionSyncDelayMilliseconds = 250;

export const accountTexts = Object.freeze({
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
  noBackend: "Cloud accounts are not available in this build.",
});

export const accountStatusTexts = Object.freeze({
  accountCreated: "Account created. You are signed in.",
  signedIn: "Signed in.",
  passwordUpdated: "Password updated.",
  signedOut: "Signed out.",
  signedOutLocally: "Signed out locally. Restart the app if Supabase still shows an active session.",
});

const minimumPasswordLength = 6;

export function accountActions(context: ActionContext): AccountActions {
  const { set, get, env } = context;

  function setDialog(changes: Partial<AccountDialogState>) {
    set({ accountDialog: { ...get().accountDialog, ...changes } });
  }

  async function makerSite(): Promise<string> {
    try {
      const address = (await siteUrl()).trim();
      if (address) return address.replace(/\/+$/, "");
    } catch {
      // The shell names no site: the build's own address stands.
    }
    return get().siteUrl.replace(/\/+$/, "");
  }

  async function client(): Promise<CloudClient> {
    const connected = await context.connectCloud();
    if (!connected) throw new Error(accountTexts.noBackend);
    return connected;
  }

  /** A wizard put aside for the account dialog reopens as it was, without a plan, once signed in. */
  function restoreStashedWizard() {
    const { stashedWizard, wizard, session } = get();
    if (!stashedWizard || !session) return;
    set({ wizard: wizard ?? stashedWizard, stashedWizard: null });
  }

  function startSync(session: CloudSession, source: "signin" | "signup") {
    context.cloud.startFullSync({ source }, session);
  }

  /** A session from the dialog: it becomes current and the dialog closes. */
  function signedInFromDialog(session: CloudSession, statusText: string, source: "signin" | "signup") {
    set({
      session,
      accountDialog: { ...get().accountDialog, open: false, password: "", message: "" },
      status: statusText,
      syncStatus: syncStatusTexts.signedInSyncing,
    });
    restoreStashedWizard();
    startSync(session, source);
  }

  async function withBusy(work: () => Promise<void>) {
    set({ accountBusy: true });
    setDialog({ message: "" });
    try {
      await work();
    } finally {
      set({ accountBusy: false });
    }
  }

  async function submitForgot(email: string) {
    if (!email) {
      setDialog({ message: accountTexts.enterEmail });
      return;
    }
    await withBusy(async () => {
      try {
        await requestPasswordReset(await client(), email, `${await makerSite()}/reset-password`);
        setDialog({ message: accountTexts.resetSent });
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.resetFailed });
      }
    });
  }

  async function submitReset() {
    const { newPassword } = get().accountDialog;
    if (newPassword.length < minimumPasswordLength) {
      setDialog({ message: accountTexts.enterNewPassword });
      return;
    }
    await withBusy(async () => {
      try {
        await updatePassword(await client(), newPassword);
        setDialog({ message: accountTexts.passwordUpdated, newPassword: "", password: "", open: false });
        set({ status: accountStatusTexts.passwordUpdated });
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.passwordUpdateFailed });
      }
    });
  }

  async function submitCredentials(mode: "signin" | "signup", email: string) {
    const { password, termsAccepted } = get().accountDialog;
    if (!email || !password) {
      setDialog({ message: accountTexts.enterEmailAndPassword });
      return;
    }
    await withBusy(async () => {
      try {
        if (mode === "signup") {
          if (!termsAccepted) {
            setDialog({ message: accountTexts.acceptTerms });
            return;
          }
          const { session } = await signUp(await client(), email, password);
          if (session) signedInFromDialog(session, accountStatusTexts.accountCreated, "signup");
          else setDialog({ message: accountTexts.confirmEmail, mode: "signin", password: "" });
          return;
        }
        const { session } = await signIn(await client(), email, password);
        if (session) signedInFromDialog(session, accountStatusTexts.signedIn, "signin");
        else setDialog({ message: accountTexts.confirmFirst });
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? accountTexts.authenticationFailed });
      }
    });
  }

  function onSessionChange(kind: AuthChangeEvent, session: CloudSession | null) {
    set({ session });
    if (!session) set({ syncStatus: "" });
    if (kind === "PASSWORD_RECOVERY") {
      setDialog({ open: true, mode: "reset", password: "", newPassword: "", message: accountTexts.recovery });
      return;
    }
    if (!session) return;
    setDialog({ open: false, password: "", message: "" });
    set({ syncStatus: syncStatusTexts.signedInSyncing });
    restoreStashedWizard();
    env.setTimeout(
      () => context.cloud.startFullSync({ source: "auth-state-change" }, session),
      sessionSyncDelayMilliseconds,
    );
  }

  return {
    async watchAccount() {
      let connected: CloudClient | null = null;
      try {
        connected = await context.connectCloud();
        if (!connected) return;
        const session = await currentSession(connected);
        env.logger.log("Supabase session restored:", { found: session !== null });
        set({ session });
      } catch (error) {
        env.logger.error("Supabase session check failed:", errorMessage(error));
      }
      if (connected) watchSession(connected, onSessionChange);
    },

    openAccountDialog(mode: AccountMode, wizard: WizardHandling) {
      const openWizard = get().wizard;
      if (wizard === "stash-wizard" && openWizard) {
        set({ stashedWizard: openWizard, wizard: null, wizardPlan: clearedPlan(get().wizardPlan) });
      }
      set({
        accountDialog: {
          ...get().accountDialog,
          open: true,
          mode,
          message: "",
          password: "",
          newPassword: "",
          termsAccepted: false,
        },
      });
    },
    closeAccountDialog() {
      setDialog({ open: false, message: "", password: "", newPassword: "", termsAccepted: false });
      set({ stashedWizard: null });
    },
    editAccount(changes) {
      setDialog(changes);
    },
    switchAccountMode(mode) {
      if (mode === "forgot") setDialog({ mode, message: "", password: "" });
      else setDialog({ mode, message: "", termsAccepted: false, newPassword: "" });
    },

    async submitAccount() {
      const dialog = get().accountDialog;
      if (get().accountBusy || !dialog.open) return;
      const email = dialog.email.trim();
      if (dialog.mode === "forgot") await submitForgot(email);
      else if (dialog.mode === "reset") await submitReset();
      else await submitCredentials(dialog.mode, email);
    },

    async signOut() {
      if (get().accountBusy) return;
      set({
        accountBusy: true,
        syncStatus: "",
        session: null,
        accountDialog: { ...get().accountDialog, open: false, message: "" },
        wizard: null,
        wizardPlan: clearedPlan(get().wizardPlan),
        stashedWizard: null,
        status: accountStatusTexts.signedOut,
      });
      try {
        const connected = await context.connectCloud();
        if (connected) await signOutWithin(connected, signOutTimeoutMilliseconds, env.setTimeout);
      } catch (error) {
        env.logger.warn("Supabase sign out did not complete cleanly:", errorMessage(error));
        set({ status: accountStatusTexts.signedOutLocally });
      } finally {
        set({ accountBusy: false });
      }
    },

    openTermsPage: async () => get().openLink(`${await makerSite()}/terms`),
    openPrivacyPage: async () => get().openLink(`${await makerSite()}/privacy`),
    whenCloudIdle: () => context.cloud.whenIdle(),
  };
}
