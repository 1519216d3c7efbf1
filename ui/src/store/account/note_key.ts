// The account's notes key on this computer: the notes go to the cloud sealed with it, so that nothing
// in the cloud can read them. A sign-in with the password unwraps the key kept in the cloud (or makes
// it, for an account that has none yet, and shows its recovery code once); a restored session uses
// the key kept here. After a password reset the old wrapping no longer opens: a computer that still
// holds the key wraps it under the new password, any other needs the recovery code.
import type { CloudSession } from "../../cloud/cloud_port";
import { errorMessage, ownMessage } from "../../library/sync_status";
import type { SliceContext } from "../app_state";
import type { AccountSliceFields, NoteKeyActions, NoteKeyDialogState } from "./state";
import { closedNoteKeyDialog } from "./state";

export const noteKeyTexts = Object.freeze({
  wrongPassword: "The password does not open the notes key of this account.",
  unlocked: "Cloud notes unlocked on this computer.",
  enterPassword: "Enter your password.",
  enterRecoveryCode: "Enter the recovery code you wrote down and your password.",
  keyMoved: "The notes key of this account changed on another computer meanwhile. Try again.",
  missingKey: "The cloud holds no notes key for this account yet. Sign in with your password to make one.",
});

/** The unwrapping is slow on purpose; the dialog says so while it runs. */
export const unlockingText = "Unlocking your notes key. This takes a few seconds...";
export const makingCodeText = "Making a new recovery code. This takes a few seconds...";

export function noteKeyActions(context: SliceContext<AccountSliceFields>): NoteKeyActions {
  const { set, get, env } = context;
  const account = () => get().account;

  function setDialog(changes: Partial<NoteKeyDialogState>) {
    set({ noteKeyDialog: { ...account().noteKeyDialog, ...changes } });
  }

  /** Work for an account that signed out meanwhile changes nothing here. */
  const stillSignedIn = (userId: string) => account().session?.userId === userId;

  function ready(userId: string) {
    if (stillSignedIn(userId)) set({ noteKey: { userId, status: "ready" } });
  }

  /** The key is unwrapped with the password; a computer that still holds it wraps it anew after a reset. */
  async function unlockWithPassword(
    session: CloudSession,
    password: string,
  ): Promise<"ready" | "needs-code"> {
    const { userId } = session;
    let row = await env.cloud.readNoteKey();
    if (!row) {
      const made = await env.keys.create(userId, password);
      const stored = await env.cloud.storeNoteKey({
        passwordWrapped: made.passwordWrappedKey,
        recoveryWrapped: made.recoveryWrappedKey,
      });
      if (stored === "stored") {
        if (!stillSignedIn(userId)) return "ready";
        ready(userId);
        set({
          noteKeyDialog: {
            ...closedNoteKeyDialog,
            open: true,
            mode: "recovery-code",
            recoveryCode: made.recoveryCode,
          },
        });
        return "ready";
      }
      // Another computer made the account's key first: that one is the key.
      row = await env.cloud.readNoteKey();
      if (!row) throw new Error(noteKeyTexts.missingKey);
    }
    try {
      await env.keys.unlock(userId, password, row.passwordWrapped);
      ready(userId);
      return "ready";
    } catch (error) {
      if (ownMessage(error) !== noteKeyTexts.wrongPassword) throw error;
      if (!(await env.keys.has(userId))) return "needs-code";
      // The password was reset: the key kept here goes to the cloud under the new password.
      const passwordWrapped = await env.keys.rewrap(userId, password);
      if (!(await env.cloud.replaceNoteKey(userId, row.revision, { passwordWrapped }))) {
        // Wrapped anew meanwhile (by an earlier unlock of this window, or another computer): the
        // new wrapping may well open with this password.
        const replaced = await env.cloud.readNoteKey();
        if (!replaced) throw new Error(noteKeyTexts.keyMoved);
        await env.keys.unlock(userId, password, replaced.passwordWrapped).catch(() => {
          throw new Error(noteKeyTexts.keyMoved);
        });
      }
      ready(userId);
      return "ready";
    }
  }

  /** A key that cannot be unlocked now leaves the notes here, and the dialog says what to do. */
  function locked(userId: string, mode: NoteKeyDialogState["mode"], message: string) {
    if (!stillSignedIn(userId)) return;
    set({ noteKey: { userId, status: "locked" } });
    setDialog({ open: true, mode, message, password: "", code: "" });
  }

  async function prepareWithPassword(session: CloudSession, password: string) {
    const { userId } = session;
    set({ noteKey: { userId, status: "unlocking" } });
    try {
      if ((await unlockWithPassword(session, password)) === "needs-code") locked(userId, "recover", "");
    } catch (error) {
      env.logger.error("Notes key unlock failed:", errorMessage(error));
      locked(userId, "unlock", ownMessage(error) ?? noteKeyTexts.wrongPassword);
    }
  }

  /** The password typed in the dialog, checked by signing in with it again. */
  async function checkedPassword(session: CloudSession, password: string) {
    const again = await env.cloud.signIn(session.email, password);
    if (again?.userId !== session.userId) throw new Error(noteKeyTexts.wrongPassword);
  }

  /** The password typed in the dialog once it is checked; null, with the dialog asking for it, when none is typed. */
  async function typedPassword(session: CloudSession): Promise<string | null> {
    const { password } = account().noteKeyDialog;
    if (!password) {
      setDialog({ message: noteKeyTexts.enterPassword });
      return null;
    }
    await checkedPassword(session, password);
    return password;
  }

  async function submitUnlock(session: CloudSession) {
    const password = await typedPassword(session);
    if (password === null) return;
    const outcome = await unlockWithPassword(session, password);
    if (outcome === "needs-code") {
      setDialog({ mode: "recover", message: "", code: "" });
      return;
    }
    finishUnlock();
  }

  /** A new recovery code, for a user who lost the old one: that one stops opening the key. */
  async function submitNewCode(session: CloudSession) {
    if ((await typedPassword(session)) === null) return;
    const row = await env.cloud.readNoteKey();
    if (!row) throw new Error(noteKeyTexts.missingKey);
    const made = await env.keys.replaceRecoveryCode(session.userId);
    if (
      !(await env.cloud.replaceNoteKey(session.userId, row.revision, {
        recoveryWrapped: made.recoveryWrappedKey,
      }))
    )
      throw new Error(noteKeyTexts.keyMoved);
    if (!stillSignedIn(session.userId)) return;
    set({
      noteKeyDialog: {
        ...closedNoteKeyDialog,
        open: true,
        mode: "recovery-code",
        recoveryCode: made.recoveryCode,
      },
    });
  }

  async function submitRecover(session: CloudSession) {
    const { password, code } = account().noteKeyDialog;
    if (!password || !code.trim()) {
      setDialog({ message: noteKeyTexts.enterRecoveryCode });
      return;
    }
    await checkedPassword(session, password);
    const row = await env.cloud.readNoteKey();
    if (!row?.recoveryWrapped) throw new Error(noteKeyTexts.missingKey);
    await env.keys.unlockWithRecoveryCode(session.userId, code.trim(), row.recoveryWrapped);
    // The cloud's password wrapping no longer opens: the key goes back under the current password.
    const passwordWrapped = await env.keys.rewrap(session.userId, password);
    if (!(await env.cloud.replaceNoteKey(session.userId, row.revision, { passwordWrapped })))
      throw new Error(noteKeyTexts.keyMoved);
    finishUnlock();
  }

  function finishUnlock() {
    const { session } = account();
    if (!session) return;
    ready(session.userId);
    set({ noteKeyDialog: closedNoteKeyDialog });
    get().window.say(noteKeyTexts.unlocked);
    account().requestFullSync("notes-key");
  }

  return {
    prepareNoteKey: prepareWithPassword,

    openNoteKeyDialog(mode) {
      set({ noteKeyDialog: { ...closedNoteKeyDialog, open: true, mode } });
    },
    editNoteKey: (changes) => setDialog(changes),
    closeNoteKeyDialog: () => set({ noteKeyDialog: closedNoteKeyDialog }),

    async submitNoteKey() {
      const { session, noteKeyDialog } = account();
      if (!session || noteKeyDialog.busy) return;
      if (noteKeyDialog.mode === "recovery-code") {
        set({ noteKeyDialog: closedNoteKeyDialog });
        return;
      }
      const workingText = noteKeyDialog.mode === "new-code" ? makingCodeText : unlockingText;
      setDialog({ busy: true, message: workingText });
      try {
        if (noteKeyDialog.mode === "unlock") await submitUnlock(session);
        else if (noteKeyDialog.mode === "new-code") await submitNewCode(session);
        else await submitRecover(session);
      } catch (error) {
        setDialog({ message: ownMessage(error) ?? noteKeyTexts.wrongPassword });
      } finally {
        if (account().noteKeyDialog.open) setDialog({ busy: false, password: "" });
        if (account().noteKeyDialog.message === workingText) setDialog({ message: "" });
      }
    },
  };
}
