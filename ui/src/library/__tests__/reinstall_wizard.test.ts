import { describe, expect, it } from "vitest";
import { planFlags, planMethodText, planSteps } from "../rebuild_plan";
import { normalizeLibraryPlugin } from "../records";
import {
  type AllWizard,
  loadingPlan,
  missingWizard,
  noPlan,
  type PlanState,
  selectWizardPlugin,
  toggleWizardVendor,
  withActivePlugin,
} from "../reinstall_wizard";

const proQ = normalizeLibraryPlugin({ name: "Pro-Q 3", vendor: "FabFilter" });
const proC = normalizeLibraryPlugin({ name: "Pro-C 2", vendor: "FabFilter" });
const room = normalizeLibraryPlugin({ name: "ValhallaRoom", vendor: "Valhalla DSP" });
const shownPlan: PlanState = { plan: { steps: ["One"] }, loading: false, error: "", request: 5 };

function wizardWith(active: typeof proQ | null, expanded: Record<string, boolean> = {}): AllWizard {
  const wizard = missingWizard([proQ, room, proC]);
  if (!wizard) throw new Error("nothing missing");
  const opened = { ...wizard, expandedWizardVendors: expanded };
  return active ? withActivePlugin(opened, active) : opened;
}

describe("the wizard for the missing plug-ins", () => {
  it("groups them by vendor with nothing active and every group collapsed", () => {
    const wizard = wizardWith(null);
    expect(
      wizard.groupedMissing.map((group) => [group.name, group.plugins.map((plugin) => plugin.name)]),
    ).toEqual([
      ["FabFilter", ["Pro-Q 3", "Pro-C 2"]],
      ["Valhalla DSP", ["ValhallaRoom"]],
    ]);
    expect(wizard.activePlugin).toBeNull();
    expect(wizard.expandedWizardVendors).toEqual({});
    expect(missingWizard([])).toBeNull();
  });
});

describe("selectWizardPlugin", () => {
  it("asks for the plan of a plug-in that is not active", () => {
    const wizard = wizardWith(proQ, { FabFilter: true });
    const step = selectWizardPlugin(wizard, shownPlan, proC);
    expect(step.fetch).toBe(proC);
    expect(step.wizard).toBe(wizard);
  });

  it("collapses the active plug-in: no active plug-in, no plan, groups as they were, its answer dropped", () => {
    const wizard = wizardWith(proQ, { FabFilter: true, "Valhalla DSP": false });
    const loading = loadingPlan(shownPlan);
    const step = selectWizardPlugin(
      wizard,
      loading,
      normalizeLibraryPlugin({ ...proQ, paths: ["/elsewhere"] }),
    );
    expect(step.fetch).toBeNull();
    expect(step.wizard.activePlugin).toBeNull();
    expect(step.wizard.activePluginVendor).toBe("");
    expect(step.wizard.expandedWizardVendors).toEqual({ FabFilter: true, "Valhalla DSP": false });
    expect(step.plan).toEqual({ plan: null, loading: false, error: "", request: loading.request + 1 });
  });

  it("treats the same name under another display vendor as another plug-in", () => {
    const edited = normalizeLibraryPlugin({ ...proQ, manualVendor: "Quiet Audio" });
    expect(selectWizardPlugin(wizardWith(proQ), shownPlan, edited).fetch).toBe(edited);
  });
});

describe("toggleWizardVendor", () => {
  it("expands a group and clears the plan, keeping the active plug-in and its request", () => {
    const wizard = wizardWith(proQ, { FabFilter: true });
    const loading = loadingPlan(noPlan);
    const step = toggleWizardVendor(wizard, loading, "Valhalla DSP");
    expect(step.wizard.expandedWizardVendors).toEqual({ FabFilter: true, "Valhalla DSP": true });
    expect(step.wizard.activePlugin).toBe(proQ);
    expect(step.plan).toEqual({ plan: null, loading: false, error: "", request: loading.request });
  });

  it("collapsing another group keeps the active plug-in but clears its plan", () => {
    const step = toggleWizardVendor(
      wizardWith(proQ, { FabFilter: true, "Valhalla DSP": true }),
      shownPlan,
      "Valhalla DSP",
    );
    expect(step.wizard.expandedWizardVendors["Valhalla DSP"]).toBe(false);
    expect(step.wizard.activePlugin).toBe(proQ);
    expect(step.plan.plan).toBeNull();
  });

  it("collapsing the active plug-in's group puts it away and drops its answer", () => {
    const step = toggleWizardVendor(wizardWith(proQ, { FabFilter: true }), shownPlan, "FabFilter");
    expect(step.wizard.expandedWizardVendors).toEqual({ FabFilter: false });
    expect(step.wizard.activePlugin).toBeNull();
    expect(step.wizard.activePluginVendor).toBe("");
    expect(step.plan).toEqual({ plan: null, loading: false, error: "", request: shownPlan.request + 1 });
  });
});

describe("reading a plan", () => {
  it.each([
    [{ rebuildMethod: "native_access" }, "Native Access"],
    [{ rebuild_method: "vendor_installer_app" }, "Vendor Installer App"],
    [{ rebuildMethod: "", rebuild_method: "web_search" }, "Web Search"],
    [{}, "Unknown"],
    ["a text answer", "Unknown"],
  ])("names the method of %j %j", (plan, text) => {
    expect(planMethodText(plan)).toBe(text);
  });

  it("shows a flag under either spelling for any value but false, null, 0 and the empty text", () => {
    expect(planFlags({ requiresLogin: true, requires_ilok: "yes", requiresLicenseManager: 1 })).toEqual([
      "Account login required",
      "iLok may be required",
      "License manager required",
    ]);
    expect(
      planFlags({ requiresLogin: false, requiresIlok: null, requiresLicenseManager: 0, requires_login: "" }),
    ).toEqual([]);
  });

  it("gives all steps, or the first four", () => {
    const plan = { steps: ["1", "2", "3", "4", "5", "6"] };
    expect(planSteps(plan)).toHaveLength(6);
    expect(planSteps(plan, 4)).toEqual(["1", "2", "3", "4"]);
    expect(planSteps({ steps: "one step" })).toEqual([]);
  });
});
