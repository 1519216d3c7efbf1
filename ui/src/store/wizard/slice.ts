// The Reinstall Wizard: opening it for one plug-in or for the missing ones, choosing and collapsing
// plug-ins and vendor groups, and asking for plans, from the cache when it has them.
import { currentPlatform, thisComputerOf } from "../../library/installed";
import { libraryViewOf } from "../../library/library_view";
import { existingPathsFor } from "../../library/path_answers";
import { planCacheKey } from "../../library/plan_cache";
import { planStoredDownloadUrl } from "../../library/rebuild_plan";
import type { LibraryPlugin } from "../../library/records";
import {
  clearedPlan,
  loadingPlan,
  missingWizard,
  selectWizardPlugin,
  singleWizard,
  toggleWizardVendor,
  withActivePlugin,
} from "../../library/reinstall_wizard";
import { displayVendor } from "../../library/vendors";
import type { SliceContext } from "../app_state";
import type { WizardFields, WizardSlice } from "./state";
import { initialWizard } from "./state";

/** How a plan request was started: from a card's "Reinstall", or by "Start" in the wizard's list. */
type PlanRequestOrigin = "single" | "list";

const genericFailureText = "Could not get rebuild instructions for this plugin.";

export function wizardSlice(context: SliceContext<WizardFields>): WizardSlice {
  const { set, get, env } = context;
  const wizard = () => get().wizard;
  const say = (status: string) => get().window.say(status);

  /**
   * Shows the plan of a plug-in: the cached one, or the rebuild assistant's answer, which is then
   * cached. The answer always reaches the cache under its own key, but it is shown only while its
   * request is still the current one.
   */
  async function fetchRebuildPlan(plugin: LibraryPlugin, origin: PlanRequestOrigin) {
    const vendor = displayVendor(plugin);
    const platform = currentPlatform();
    const cacheKey = planCacheKey(plugin, vendor, platform);
    const cachedPlan = env.data.cachedPlan(cacheKey);

    const { current } = wizard();
    const plan = loadingPlan(wizard().plan);
    const { request } = plan;
    set({
      current: origin === "list" && current?.mode === "all" ? withActivePlugin(current, plugin) : current,
      plan,
    });
    say(`Finding the best reinstall process for ${plugin.name}...`);
    const isCurrent = () => wizard().plan.request === request;
    const show = (shown: unknown, status: string) => {
      if (!isCurrent()) return;
      set({ plan: { plan: shown, loading: false, error: "", request } });
      say(status);
    };

    await env.afterTwoFrames();
    if (cachedPlan !== undefined) {
      env.logger.log("Rackward using cached rebuild plan:", {
        cacheKey,
        pluginName: plugin.name,
        vendor,
        cachedPlan,
      });
      show(cachedPlan, `Using saved rebuild plan for ${plugin.name}.`);
      return;
    }

    try {
      const result = await env.host.getRebuildInstructions({
        pluginName: plugin.name,
        vendor,
        platform,
        version: plugin.versions[0] ?? "",
        formats: plugin.formats,
        savedUrl: plugin.reinstallUrl,
      });
      env.logger.log("Rackward cached rebuild plan:", { cacheKey, pluginName: plugin.name, vendor, result });
      const write = env.data.saveCachedPlan(cacheKey, result, env.now().toISOString());
      if (!write.ok) throw write.error;
      show(result, `Rebuild plan ready for ${plugin.name}.`);
    } catch (error) {
      env.logger.error("Could not get rebuild instructions:", error);
      if (!isCurrent()) return;
      set({
        plan: {
          plan: null,
          loading: false,
          error: typeof error === "string" ? error : genericFailureText,
          request,
        },
      });
      say("Could not get rebuild instructions.");
    }
  }

  return {
    ...initialWizard,
    async openForPlugin(plugin) {
      set({ current: singleWizard(plugin), plan: clearedPlan(wizard().plan) });
      await fetchRebuildPlan(plugin, "single");
    },

    openForMissing() {
      const { history, activeScanId, searchText, machine, existingPaths } = get().library;
      const view = libraryViewOf(
        history,
        activeScanId,
        searchText,
        thisComputerOf(machine),
        existingPathsFor(existingPaths, activeScanId),
      );
      const missing = missingWizard(view.plugins.filter((plugin) => !view.isInstalled(plugin)));
      if (!missing) {
        say("Everything in this view is already marked as installed.");
        return;
      }
      set({ current: missing, plan: clearedPlan(wizard().plan) });
    },

    async selectPlugin(plugin) {
      const { current, plan } = wizard();
      if (current?.mode !== "all") return;
      const step = selectWizardPlugin(current, plan, plugin);
      if (step.fetch) {
        await fetchRebuildPlan(step.fetch, "list");
        return;
      }
      set({ current: step.wizard, plan: step.plan });
    },

    toggleVendor(name) {
      const { current, plan } = wizard();
      if (current?.mode !== "all") return;
      const step = toggleWizardVendor(current, plan, name);
      set({ current: step.wizard, plan: step.plan });
    },

    close() {
      const { current, plan } = wizard();
      if (!current || plan.loading) return;
      set({ current: null, plan: clearedPlan(plan) });
    },

    async downloadFromPlan() {
      const { plan } = wizard();
      const link = planStoredDownloadUrl(plan.plan);
      if (link === "") {
        set({ plan: { ...plan, error: "No official download link was returned for this plugin." } });
        return;
      }
      await get().window.openDownloadLink(link);
    },

    async openPlanLink(url) {
      try {
        await env.host.openUrl(url);
      } catch (error) {
        env.logger.error("Could not open plan link:", error);
      }
    },

    toggleSavedPassword(noteKey) {
      const shownPasswords = { ...wizard().shownPasswords };
      if (shownPasswords[noteKey]) delete shownPasswords[noteKey];
      else shownPasswords[noteKey] = true;
      set({ shownPasswords });
    },

    async copyInstallCommand(command) {
      try {
        await env.copyText(command);
        say("Install command copied.");
      } catch (error) {
        env.logger.error("Could not copy the install command:", error);
        say("Could not copy the install command. Select it and copy it by hand.");
      }
    },

    stash() {
      const { current, plan } = wizard();
      if (current) set({ stashed: current, current: null, plan: clearedPlan(plan) });
    },
    restoreStashed() {
      const { current, stashed } = wizard();
      if (stashed) set({ current: current ?? stashed, stashed: null });
    },
    dropStashed: () => set({ stashed: null }),
    discard: () => set({ current: null, plan: clearedPlan(wizard().plan), stashed: null }),
  };
}
