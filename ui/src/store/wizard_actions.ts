// The Reinstall Wizard's actions: opening it for one plug-in or for the missing ones, choosing and
// collapsing plug-ins and vendor groups, and asking for plans, from the cache when it has them.
import { getRebuildInstructions, openUrl } from "../host";
import type { LibraryPlugin } from "../library";
import {
  clearedPlan,
  currentPlatform,
  displayVendor,
  loadingPlan,
  missingWizard,
  planCacheKey,
  planStoredDownloadUrl,
  readCachedPlan,
  selectWizardPlugin,
  singleWizard,
  storeCachedPlan,
  toggleWizardVendor,
  withActivePlugin,
} from "../library";
import type { ActionContext, AppActions } from "./actions";
import { isoNow } from "./actions";
import { libraryViewOf } from "./library_view";

type WizardActions = Pick<
  AppActions,
  | "openWizardForPlugin"
  | "openWizardForMissing"
  | "selectWizardPlugin"
  | "toggleWizardVendor"
  | "closeWizard"
  | "downloadFromPlan"
  | "openPlanLink"
  | "toggleSavedPassword"
>;

/** How a plan request was started: from a card's "Reinstall", or by "Start" in the wizard's list. */
type PlanRequestOrigin = "single" | "list";

const genericFailureText = "Could not get rebuild instructions for this plugin.";

export function wizardActions(context: ActionContext): WizardActions {
  const { set, get, env } = context;

  /**
   * Shows the plan of a plug-in: the cached one, or the rebuild assistant's answer, which is then
   * cached. The answer always reaches the cache under its own key, but it is shown only while its
   * request is still the current one.
   */
  async function fetchRebuildPlan(plugin: LibraryPlugin, origin: PlanRequestOrigin) {
    const vendor = displayVendor(plugin);
    const platform = currentPlatform();
    const cacheKey = planCacheKey(plugin, vendor, platform);
    const cachedPlan = readCachedPlan(env.storage, cacheKey);

    const wizard = get().wizard;
    const wizardPlan = loadingPlan(get().wizardPlan);
    const request = wizardPlan.request;
    set({
      wizard: origin === "list" && wizard?.mode === "all" ? withActivePlugin(wizard, plugin) : wizard,
      wizardPlan,
      status: `Finding the best reinstall process for ${plugin.name}...`,
    });
    const isCurrent = () => get().wizardPlan.request === request;
    const show = (plan: unknown, status: string) => {
      if (isCurrent()) set({ wizardPlan: { plan, loading: false, error: "", request }, status });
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
      const result = await getRebuildInstructions({
        pluginName: plugin.name,
        vendor,
        platform,
        version: plugin.versions[0] ?? "",
        formats: plugin.formats,
        savedUrl: plugin.reinstallUrl,
      });
      env.logger.log("Rackward cached rebuild plan:", { cacheKey, pluginName: plugin.name, vendor, result });
      const write = storeCachedPlan(env.storage, cacheKey, result, isoNow(context));
      if (!write.ok) throw write.error;
      show(result, `Rebuild plan ready for ${plugin.name}.`);
    } catch (error) {
      env.logger.error("Could not get rebuild instructions:", error);
      if (isCurrent()) {
        set({
          wizardPlan: {
            plan: null,
            loading: false,
            error: typeof error === "string" ? error : genericFailureText,
            request,
          },
          status: "Could not get rebuild instructions.",
        });
      }
    }
  }

  return {
    openWizardForPlugin: async (plugin) => {
      set({ wizard: singleWizard(plugin), wizardPlan: clearedPlan(get().wizardPlan) });
      await fetchRebuildPlan(plugin, "single");
    },

    openWizardForMissing: () => {
      const view = libraryViewOf(get());
      const wizard = missingWizard(view.plugins.filter((plugin) => !view.isInstalled(plugin)));
      if (!wizard) {
        set({ status: "Everything in this view is already marked as installed." });
        return;
      }
      set({ wizard, wizardPlan: clearedPlan(get().wizardPlan) });
    },

    selectWizardPlugin: async (plugin) => {
      const wizard = get().wizard;
      if (wizard?.mode !== "all") return;
      const step = selectWizardPlugin(wizard, get().wizardPlan, plugin);
      if (step.fetch) {
        await fetchRebuildPlan(step.fetch, "list");
        return;
      }
      set({ wizard: step.wizard, wizardPlan: step.plan });
    },

    toggleWizardVendor: (name) => {
      const wizard = get().wizard;
      if (wizard?.mode !== "all") return;
      const step = toggleWizardVendor(wizard, get().wizardPlan, name);
      set({ wizard: step.wizard, wizardPlan: step.plan });
    },

    closeWizard: () => {
      if (!get().wizard || get().wizardPlan.loading) return;
      set({ wizard: null, wizardPlan: clearedPlan(get().wizardPlan) });
    },

    downloadFromPlan: async () => {
      const { wizardPlan } = get();
      const link = planStoredDownloadUrl(wizardPlan.plan);
      if (link === "") {
        set({
          wizardPlan: { ...wizardPlan, error: "No official download link was returned for this plugin." },
        });
        return;
      }
      await get().openDownloadLink(link);
    },

    openPlanLink: async (url) => {
      try {
        await openUrl(url);
      } catch (error) {
        env.logger.error("Could not open plan link:", error);
      }
    },

    toggleSavedPassword: (noteKey) => {
      const shownPasswords = { ...get().shownPasswords };
      if (shownPasswords[noteKey]) delete shownPasswords[noteKey];
      else shownPasswords[noteKey] = true;
      set({ shownPasswords });
    },
  };
}
