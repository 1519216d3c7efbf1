// The Reinstall Wizard's state and its transitions: one plug-in, or every missing plug-in of the
// view grouped by vendor with one active plug-in at a time; beside it the plan being shown. Each
// plan request carries a token, so that an answer arriving after the user moved on is dropped
// from the view instead of showing under another plug-in.
import type { LibraryPlugin } from "./records";
import type { VendorGroup } from "./vendors";
import { displayVendor, groupByVendor } from "./vendors";

/** The wizard opened from a plug-in card's "Reinstall". */
export interface SingleWizard {
  mode: "single";
  plugin: LibraryPlugin;
  title: string;
  subtitle: string;
}

/** The wizard opened from "Reinstall All": the missing plug-ins of the view. */
export interface AllWizard {
  mode: "all";
  missingPlugins: LibraryPlugin[];
  groupedMissing: VendorGroup[];
  activePlugin: LibraryPlugin | null;
  activePluginVendor: string;
  /** Group name to expanded; a missing entry is collapsed. */
  expandedWizardVendors: Record<string, boolean>;
}

export type WizardState = SingleWizard | AllWizard;

/** The plan beside the wizard, shared by both modes. */
export interface PlanState {
  /** The plan shown, or null when there is none. */
  plan: unknown;
  loading: boolean;
  /** The error text of the last request; empty when there is none. */
  error: string;
  /** The token of the request whose answer may still be shown; answers of other tokens are dropped. */
  request: number;
}

export const noPlan: PlanState = Object.freeze({ plan: null, loading: false, error: "", request: 0 });

/** The plan state with nothing shown and every earlier request's answer dropped. */
export function clearedPlan(plan: PlanState): PlanState {
  return { plan: null, loading: false, error: "", request: plan.request + 1 };
}

/** The plan state of a request that has just started; its answer carries the new token. */
export function loadingPlan(plan: PlanState): PlanState {
  return { plan: null, loading: true, error: "", request: plan.request + 1 };
}

/** Whether a plan is there to be shown. */
export function hasPlan(plan: PlanState): boolean {
  return plan.plan !== null && plan.plan !== undefined;
}

/** The wizard for one plug-in. */
export function singleWizard(plugin: LibraryPlugin): SingleWizard {
  return { mode: "single", plugin, title: plugin.name, subtitle: displayVendor(plugin) };
}

/** The wizard for the missing plug-ins of the view, or null when nothing is missing. */
export function missingWizard(missingPlugins: LibraryPlugin[]): AllWizard | null {
  if (missingPlugins.length === 0) return null;
  return {
    mode: "all",
    missingPlugins,
    groupedMissing: groupByVendor(missingPlugins),
    activePlugin: null,
    activePluginVendor: "",
    expandedWizardVendors: {},
  };
}

/** Whether a plug-in is the active one: the same name under the same display vendor. */
export function isActiveWizardPlugin(wizard: AllWizard, plugin: LibraryPlugin): boolean {
  const active = wizard.activePlugin;
  return active !== null && active.name === plugin.name && displayVendor(active) === displayVendor(plugin);
}

/** A wizard and its plan after a step; `fetch` names a plug-in whose plan is to be requested. */
export interface WizardStep {
  wizard: AllWizard;
  plan: PlanState;
  fetch: LibraryPlugin | null;
}

/** The wizard with a plug-in made active, as a plan request for it starts. */
export function withActivePlugin(wizard: AllWizard, plugin: LibraryPlugin): AllWizard {
  return { ...wizard, activePlugin: plugin, activePluginVendor: displayVendor(plugin) };
}

/** "Start" on a plug-in asks for its plan; "Collapse" on the active one puts it away. */
export function selectWizardPlugin(wizard: AllWizard, plan: PlanState, plugin: LibraryPlugin): WizardStep {
  if (isActiveWizardPlugin(wizard, plugin)) {
    return {
      wizard: { ...wizard, activePlugin: null, activePluginVendor: "" },
      plan: clearedPlan(plan),
      fetch: null,
    };
  }
  return { wizard, plan, fetch: plugin };
}

/**
 * Expands or collapses a vendor group. Collapsing the active plug-in's group puts the plug-in
 * away; any toggle clears the plan shown. An answer still on its way for an active plug-in that
 * stays active is shown when it comes.
 */
export function toggleWizardVendor(wizard: AllWizard, plan: PlanState, name: string): WizardStep {
  const expanded = !wizard.expandedWizardVendors[name];
  const expandedWizardVendors = { ...wizard.expandedWizardVendors, [name]: expanded };
  const losesActive = !expanded && wizard.activePlugin !== null && wizard.activePluginVendor === name;
  if (losesActive) {
    return {
      wizard: { ...wizard, expandedWizardVendors, activePlugin: null, activePluginVendor: "" },
      plan: clearedPlan(plan),
      fetch: null,
    };
  }
  return {
    wizard: { ...wizard, expandedWizardVendors },
    plan: { ...plan, plan: null, loading: false, error: "" },
    fetch: null,
  };
}
