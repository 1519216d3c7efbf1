// The shape of the window's state and its values before anything has loaded.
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

export type AccountDialogMode = "sign-in" | "sign-up";

export interface AppState {
  history: ScanRecord[];
  activeScanId: string;
  notes: Record<string, unknown>;
  noteUpdatedAt: Record<string, string>;
  lastSyncAt: string;
  scanSettings: ScanSettings;
  backupPromptDismissed: boolean;
  signedIn: boolean;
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
  accountDialogRequest: AccountDialogMode | null;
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
    signedIn: false,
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
    accountDialogRequest: null,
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
  };
}

/** The history entry whose id is the active id, if any. */
export function activeScanOf(state: Pick<AppState, "history" | "activeScanId">): ScanRecord | undefined {
  if (!state.activeScanId) return undefined;
  return state.history.find((scan) => scan.id === state.activeScanId);
}
