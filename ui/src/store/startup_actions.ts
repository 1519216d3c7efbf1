// The work done once when the window opens: the local load, the update check, the vendor
// catalogue refresh and the machine identity, none waiting for another.
import { appVersion, getMachineIdentity, refreshVendorAliasCache, siteUrl } from "../host";
import type { ActionContext, AppActions } from "./actions";
import { readTextWithin, versionFileSizeLimit } from "./bounded_response";
import { isNewerVersion } from "./version_compare";

type StartupActions = Pick<
  AppActions,
  "startUp" | "setStatus" | "setScanNotice" | "setSyncStatus" | "closeUpdateNotice" | "openUpdateDownload"
>;

const defaultReleaseNotes = "A newer version of Rackward is available.";

function withoutTrailingSlash(address: string): string {
  return address.replace(/\/+$/, "");
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);
}

export function startupActions(context: ActionContext, loadLocalState: () => Promise<void>): StartupActions {
  const { set, get, env } = context;

  async function makerSiteUrl(): Promise<string> {
    try {
      const address = (await siteUrl()).trim();
      if (address) return withoutTrailingSlash(address);
    } catch (error) {
      env.logger.log("Using the built-in site address:", error);
    }
    return withoutTrailingSlash(context.defaultSiteUrl);
  }

  async function checkForUpdate() {
    try {
      const runningVersion = await appVersion();
      set({ appVersion: runningVersion });
      const site = await makerSiteUrl();
      set({ siteUrl: site });
      const response = await env.fetch(`${site}/version.json`, { cache: "no-store" });
      if (!response.ok) throw new Error(`Version check failed with status ${response.status}`);
      const published = JSON.parse(await readTextWithin(response, versionFileSizeLimit)) as Record<
        string,
        unknown
      > | null;
      const version = textOf(published?.version).trim();
      if (!version || !isNewerVersion(version, runningVersion)) return;
      set({
        updateNotice: {
          version,
          currentVersion: runningVersion,
          notes: textOf(published?.notes) || defaultReleaseNotes,
          downloadUrl: textOf(published?.download_url) || textOf(published?.downloadUrl) || site,
        },
      });
    } catch (error) {
      env.logger.error("App update check skipped:", error);
    }
  }

  async function refreshAliases() {
    try {
      env.logger.log("Vendor aliases refreshed:", await refreshVendorAliasCache());
    } catch (error) {
      env.logger.error("Vendor alias refresh skipped:", error);
    }
  }

  async function loadMachineIdentity() {
    try {
      set({ machine: await getMachineIdentity() });
    } catch (error) {
      env.logger.error("Machine identity unavailable:", error);
    }
  }

  return {
    startUp: async () => {
      await Promise.all([
        // A restored session starts a sync of the notes, so it waits until they are open.
        loadLocalState().then(() => get().watchAccount()),
        checkForUpdate(),
        refreshAliases(),
        loadMachineIdentity(),
      ]);
    },
    setStatus: (text) => set({ status: text }),
    setScanNotice: (text) => set({ scanNotice: text }),
    setSyncStatus: (text) => set({ syncStatus: text }),
    closeUpdateNotice: () => set({ updateNotice: null }),
    openUpdateDownload: async () => {
      const notice = get().updateNotice;
      if (notice) await get().openLink(notice.downloadUrl);
    },
  };
}
