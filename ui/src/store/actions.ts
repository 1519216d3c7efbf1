// The actions that screens call, and the context every group of actions is built with.
import type { LibraryPlugin, NoteProtection, ReinstallNote, ScanSettings, WriteOutcome } from "../library";
import { writeFailedText } from "../library";
import type { CloudConnector, CloudPort } from "./cloud_port";
import type { AppEnvironment } from "./environment";
import type { AccountFields, AccountMode, AppState, NoteKind, WizardHandling } from "./state";

export interface AppActions {
  startUp(): Promise<void>;
  setStatus(text: string): void;
  setScanNotice(text: string): void;
  setSyncStatus(text: string): void;
  openLink(url: string): Promise<void>;
  openSupportMail(): Promise<void>;
  openDownloadLink(link: string): Promise<void>;

  openScanSettings(): void;
  closeScanSettings(): void;
  editScanSettings(settings: ScanSettings): void;
  startScan(settings: ScanSettings): Promise<void>;
  /** "Start scan": the default settings in default mode, the settings as edited in custom mode. */
  confirmScanSettings(): Promise<void>;
  closeFirstScanScreen(): void;
  signInFromFirstScanScreen(): void;
  dismissBackupPrompt(): void;
  chooseScan(scanId: string): void;
  requestScanDeletion(): void;
  cancelScanDeletion(): void;
  confirmScanDeletion(): void;
  closeUpdateNotice(): void;
  openUpdateDownload(): Promise<void>;

  setSearchText(text: string): void;
  toggleGroup(name: string): void;
  revealPath(path: string): Promise<void>;
  requestTrash(plugin: LibraryPlugin): void;
  cancelTrash(): void;
  confirmTrash(): Promise<void>;
  openVendorEdit(plugin: LibraryPlugin): void;
  setVendorEditText(text: string): void;
  cancelVendorEdit(): void;
  saveVendor(): void;
  resetVendor(): void;
  clearFocusRequest(): void;

  /** Restores the stored session and follows every change of it, for the life of the page. */
  watchAccount(): Promise<void>;
  openAccountDialog(mode: AccountMode, wizard: WizardHandling): void;
  /** The backdrop: closes the dialog and empties everything but the e-mail. */
  closeAccountDialog(): void;
  editAccount(changes: Partial<AccountFields>): void;
  /** "Forgot password?" and the switch line's buttons. */
  switchAccountMode(mode: AccountMode): void;
  submitAccount(): Promise<void>;
  signOut(): Promise<void>;
  openTermsPage(): Promise<void>;
  /** Resolves once no cloud sync started so far is under way. */
  whenCloudIdle(): Promise<void>;
  openPrivacyPage(): Promise<void>;

  openNotes(kind: NoteKind, key: string, title: string): void;
  editNote(changes: Partial<ReinstallNote>): void;
  toggleNotePassword(): void;
  cancelNotes(): void;
  saveNote(): Promise<void>;
  deleteNote(): Promise<void>;

  openWizardForPlugin(plugin: LibraryPlugin): Promise<void>;
  /** "Reinstall All": the plug-ins of the view that are not installed here. */
  openWizardForMissing(): void;
  selectWizardPlugin(plugin: LibraryPlugin): Promise<void>;
  toggleWizardVendor(name: string): void;
  closeWizard(): void;
  downloadFromPlan(): Promise<void>;
  /** Opens a link of a plan's steps or notes; a failure is only logged. */
  openPlanLink(url: string): Promise<void>;
  toggleSavedPassword(noteKey: string): void;
}

export type AppStore = AppState & AppActions;

export interface ActionContext {
  set(partial: Partial<AppState>): void;
  get(): AppStore;
  env: AppEnvironment;
  cloud: CloudPort;
  /** The backend client, made once; null when no cloud project is configured. */
  connectCloud: CloudConnector;
  /** Seals the notes in local storage; every write and read of the notes goes through it. */
  noteProtection: NoteProtection;
  /** The maker's site address from the build's settings, used when the shell names none. */
  defaultSiteUrl: string;
  supportEmail: string;
}

/** The current time as the ISO text that every record carries. */
export function isoNow(context: ActionContext): string {
  return context.env.now().toISOString();
}

/**
 * Reports a write that local storage refused: the change stays in memory for this session and the
 * status line says so. Answers whether the write went through.
 */
export function reportWrite(context: Pick<ActionContext, "set" | "env">, write: WriteOutcome): boolean {
  if (write.ok) return true;
  context.env.logger.error(`Could not store ${write.key}:`, write.error);
  context.set({ status: writeFailedText(write) });
  return false;
}
