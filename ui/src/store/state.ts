// The shape of the window's state and its values before anything has loaded.
import type { CloudSession } from "../cloud/cloud_client";
import type {
  LibraryPlugin,
  MachineIdentity,
  PlanState,
  ReinstallNote,
  ScanRecord,
  ScanSettings,
  WizardState,
} from "../library";
import { noPlan, normalizeScanSettings } from "../library";
import type { FocusRequest } from "./focus_request";

export interface UpdateNotice {
  version: string;
  currentVersion: string;
  notes: string;
  downloadUrl: string;
}

export interface VendorEdit {
  pluginId: string;
  pluginName: string;
  currentVendor: string;
  originalVendor: string;
}

export type NoteKind = "vendor" | "plugin";

export interface NotesDialogState {
  kind: NoteKind;
  key: string;
  title: string;
  working: ReinstallNote;
  passwordShown: boolean;
  /** The save or delete is waiting for the cloud's answer. */
  busy: boolean;
}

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

export const closedAccountDialog: AccountDialogState = Object.freeze({
  open: false,
  mode: "signin",
  email: "",
  password: "",
  newPassword: "",
  termsAccepted: false,
  message: "",
});

export interface AppState {
  history: ScanRecord[];
  activeScanId: string;
  notes: Record<string, unknown>;
  noteUpdatedAt: Record<string, string>;
  lastSyncAt: string;
  scanSettings: ScanSettings;
  backupPromptDismissed: boolean;
  /** The signed-in session, or none: the one signed-in state that the screens and every sync read. */
  session: CloudSession | null;
  accountDialog: AccountDialogState;
  /** An account operation (a dialog submit or the sign-out) is under way. */
  accountBusy: boolean;
  /** A Reinstall Wizard put aside while the account dialog is open; it reopens once signed in. */
  stashedWizard: WizardState | null;
  machine: MachineIdentity;
  scanning: boolean;
  progressIndex: number;
  status: string;
  scanNotice: string;
  syncStatus: string;
  firstScanScreenOpen: boolean;
  scanSettingsOpen: boolean;
  scanAwaitingDeletion: ScanRecord | null;
  updateNotice: UpdateNotice | null;
  appVersion: string;
  siteUrl: string;
  searchText: string;
  expandedGroups: Record<string, boolean>;
  vendorEdit: VendorEdit | null;
  vendorEditText: string;
  pluginAwaitingTrash: LibraryPlugin | null;
  trashBusy: boolean;
  notesDialog: NotesDialogState | null;
  /** The Reinstall Wizard; null while it is closed. */
  wizard: WizardState | null;
  wizardPlan: PlanState;
  /** Note keys whose password the saved-info card shows, for as long as the window is open. */
  shownPasswords: Record<string, boolean>;
  /** Where focus goes once the screens have drawn the change that asked for it. */
  focusRequest: FocusRequest | null;
}

export function initialState(siteUrl: string): AppState {
  return {
    history: [],
    activeScanId: "",
    notes: {},
    noteUpdatedAt: {},
    lastSyncAt: "",
    scanSettings: normalizeScanSettings(undefined),
    backupPromptDismissed: false,
    session: null,
    accountDialog: closedAccountDialog,
    accountBusy: false,
    stashedWizard: null,
    machine: { name: "This Computer", platform: "Unknown" },
    scanning: false,
    progressIndex: 0,
    status: "",
    scanNotice: "",
    syncStatus: "",
    firstScanScreenOpen: false,
    scanSettingsOpen: false,
    scanAwaitingDeletion: null,
    updateNotice: null,
    appVersion: "",
    siteUrl,
    searchText: "",
    expandedGroups: {},
    vendorEdit: null,
    vendorEditText: "",
    pluginAwaitingTrash: null,
    trashBusy: false,
    notesDialog: null,
    wizard: null,
    wizardPlan: noPlan,
    shownPasswords: {},
    focusRequest: null,
  };
}

/** The history entry whose id is the active id, if any. */
export function activeScanOf(state: Pick<AppState, "history" | "activeScanId">): ScanRecord | undefined {
  if (!state.activeScanId) return undefined;
  return state.history.find((scan) => scan.id === state.activeScanId);
}
