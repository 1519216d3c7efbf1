// The cloud account and its sync: the signed-in session, the account dialog, the sync status line
// and the time of the last successful cloud operation.
import type { CloudSession } from "../../cloud/cloud_port";
import type { OpenedLink } from "../../library/opened_link";
import type { ScanSyncState } from "../../library/scan_sync_state";
import { emptyScanSyncState } from "../../library/scan_sync_state";

export type AccountMode = "signin" | "signup" | "forgot" | "reset";

/** Whether opening the account dialog puts an open Reinstall Wizard aside until a sign-in. */
export type WizardHandling = "stash-wizard" | "leave-wizard";

/** The account dialog: whether it shows, its mode, its fields and its message line. */
export interface AccountDialogState {
  open: boolean;
  mode: AccountMode;
  email: string;
  password: string;
  newPassword: string;
  termsAccepted: boolean;
  message: string;
}

/** The account dialog's fields that the user types or ticks. */
export type AccountFields = Pick<AccountDialogState, "email" | "password" | "newPassword" | "termsAccepted">;

/** What asked for a full sync; the log names it. */
export type FullSyncSource =
  | "signin"
  | "signup"
  | "auth-state-change"
  | "scan-complete"
  | "vendor-edit"
  | "vendor-reset"
  | "library-import"
  | "conflict-choice"
  | "sealing"
  | "notes-key";

/** How a note change went: the cloud has it, it met another computer's change, or it stays here. */
export type NoteSyncAnswer = "synced" | "conflict" | "local";

/**
 * Whether this computer holds the account's notes key: "checking" and "unlocking" while that is
 * found out; the notes are sent to the cloud and opened from it only while it is "ready".
 */
export interface NoteKeyState {
  userId: string;
  status: "unknown" | "checking" | "unlocking" | "ready" | "locked";
}

/**
 * The notes key dialog: the recovery code shown once ("recovery-code"), the unlock with the
 * password ("unlock"), or with the recovery code after a password reset ("recover"), or the
 * password asked before a new recovery code replaces the old one ("new-code").
 */
export interface NoteKeyDialogState {
  open: boolean;
  mode: "recovery-code" | "unlock" | "recover" | "new-code";
  recoveryCode: string;
  password: string;
  code: string;
  message: string;
  busy: boolean;
}

export const closedNoteKeyDialog: NoteKeyDialogState = Object.freeze({
  open: false,
  mode: "unlock",
  recoveryCode: "",
  password: "",
  code: "",
  message: "",
  busy: false,
});

export interface AccountSliceFields {
  /** The signed-in session, or none: the one signed-in state that the screens and every sync read. */
  session: CloudSession | null;
  dialog: AccountDialogState;
  /** An account operation (a dialog submit or the sign-out) is under way. */
  busy: boolean;
  /** The machine card's line about the cloud sync. */
  syncStatus: string;
  lastSyncAt: string;
  /** The scans' cloud revisions, deletions the cloud has not taken, and scans changed on two computers. */
  scanSync: ScanSyncState;
  noteKey: NoteKeyState;
  noteKeyDialog: NoteKeyDialogState;
}

export interface NoteKeyActions {
  /** After a sign-in with the password: unwraps the account's key, or makes it for a new account. */
  prepareNoteKey(session: CloudSession, password: string): Promise<void>;
  openNoteKeyDialog(mode: NoteKeyDialogState["mode"]): void;
  editNoteKey(changes: Partial<Pick<NoteKeyDialogState, "password" | "code">>): void;
  closeNoteKeyDialog(): void;
  submitNoteKey(): Promise<void>;
}

export interface AccountActions {
  restoreLastSyncAt(time: string): void;
  /** Holds the scans' sync state read at start; nothing is written. */
  restoreScanSync(state: ScanSyncState): void;
  /** Restores the stored session and follows every change of it, for the life of the page. */
  watch(): Promise<void>;
  /** A rackward: link came back from the password reset mail: the dialog opens in "reset" mode. */
  openLink(link: OpenedLink): Promise<void>;
  openDialog(mode: AccountMode, wizard: WizardHandling): void;
  /** The backdrop: closes the dialog and empties everything but the e-mail. */
  closeDialog(): void;
  edit(changes: Partial<AccountFields>): void;
  /** "Forgot password?" and the switch line's buttons. */
  switchMode(mode: AccountMode): void;
  submit(): Promise<void>;
  signOut(): Promise<void>;
  openTermsPage(): Promise<void>;
  openPrivacyPage(): Promise<void>;
}

export interface SyncActions {
  /** Starts a full sync while signed in; one runs at a time, and requests meanwhile make one more. */
  requestFullSync(source: FullSyncSource): void;
  /**
   * Sends the note under a key as it stands here, or its deletion when the notes lack it; `change`
   * names what the user did, for the texts.
   */
  syncNote(key: string, change: "save" | "delete"): Promise<NoteSyncAnswer>;
  /** Keeps the deletion of a scan for the cloud, and sends it in the background while signed in. */
  deleteScanInCloud(scanId: string): void;
  /** "Keep this version" of a scan changed on two computers: the scan here goes to the cloud. */
  keepScanVersion(scanId: string): void;
  /** "Use the other version": the other computer's scan replaces the one here. */
  takeOtherScanVersion(scanId: string): Promise<void>;
  /** Counts `work` as cloud work until it ends, so that whenCloudIdle waits for it too. */
  trackCloudWork(work: Promise<unknown>): void;
  /** Resolves once no cloud sync started so far is under way. */
  whenCloudIdle(): Promise<void>;
}

export type AccountSlice = AccountSliceFields & AccountActions & SyncActions & NoteKeyActions;

const closedAccountDialog: AccountDialogState = Object.freeze({
  open: false,
  mode: "signin",
  email: "",
  password: "",
  newPassword: "",
  termsAccepted: false,
  message: "",
});

export const initialAccount: AccountSliceFields = {
  session: null,
  dialog: closedAccountDialog,
  busy: false,
  syncStatus: "",
  lastSyncAt: "",
  scanSync: emptyScanSyncState,
  noteKey: { userId: "", status: "unknown" },
  noteKeyDialog: closedNoteKeyDialog,
};
