// The Reinstall Wizard: the wizard shown, the plan beside it, a wizard put aside while the account
// dialog is open, and which saved passwords are shown.
import type { LibraryPlugin } from "../../library/records";
import type { PlanState, WizardState } from "../../library/reinstall_wizard";
import { noPlan } from "../../library/reinstall_wizard";

export interface WizardFields {
  /** The wizard; null while it is closed. */
  current: WizardState | null;
  plan: PlanState;
  /** A wizard put aside while the account dialog is open; it reopens once signed in. */
  stashed: WizardState | null;
  /** Note keys whose password the saved-info card shows, for as long as the window is open. */
  shownPasswords: Record<string, boolean>;
}

export interface WizardActions {
  openForPlugin(plugin: LibraryPlugin): Promise<void>;
  /** "Reinstall All": the plug-ins of the view that are not installed here. */
  openForMissing(): void;
  selectPlugin(plugin: LibraryPlugin): Promise<void>;
  toggleVendor(name: string): void;
  /** Closes the wizard, unless a plan is loading. */
  close(): void;
  downloadFromPlan(): Promise<void>;
  /** Opens a link of a plan's steps or notes; a failure is only logged. */
  openPlanLink(url: string): Promise<void>;
  toggleSavedPassword(noteKey: string): void;
  /** Puts a package manager's command on the clipboard and says whether it is there. */
  copyInstallCommand(command: string): Promise<void>;
  /** Puts an open wizard aside, without its plan, for the account dialog. */
  stash(): void;
  /** Brings a wizard put aside back as it was, without a plan. */
  restoreStashed(): void;
  dropStashed(): void;
  /** Closes the wizard and drops its plan and any wizard put aside, as a sign-out does. */
  discard(): void;
}

export type WizardSlice = WizardFields & WizardActions;

export const initialWizard: WizardFields = { current: null, plan: noPlan, stashed: null, shownPasswords: {} };
