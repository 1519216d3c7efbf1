// The scan settings, the maker's site address and the update check against the site's version file.
import { normalizeScanSettings } from "../../library/records";
import { textOf } from "../../library/values";
import { isNewerVersion } from "../../library/version_compare";
import type { SliceContext } from "../app_state";
import { readTextWithin, versionFileSizeLimit } from "./bounded_response";
import type { SettingsFields, SettingsSlice } from "./state";
import { initialSettings } from "./state";

const defaultReleaseNotes = "A newer version of Rackward is available.";

function withoutTrailingSlash(address: string): string {
  return address.replace(/\/+$/, "");
}

export function settingsSlice(context: SliceContext<SettingsFields>, siteUrl: string): SettingsSlice {
  const { set, get, env } = context;
  // The settings as last read or stored, so that a scan with unchanged settings writes nothing.
  let stored = "";

  async function makerSiteUrl(): Promise<string> {
    try {
      const address = (await env.host.siteUrl()).trim();
      if (address) return withoutTrailingSlash(address);
    } catch (error) {
      env.logger.log("Using the built-in site address:", error);
    }
    return withoutTrailingSlash(get().settings.siteUrl);
  }

  return {
    ...initialSettings(siteUrl),
    restore(scanSettings) {
      stored = JSON.stringify(normalizeScanSettings(scanSettings));
      set({ scanSettings });
    },
    edit: (settings) => set({ scanSettings: normalizeScanSettings(settings) }),
    async save(settings) {
      const scanSettings = normalizeScanSettings(settings);
      set({ scanSettings });
      const text = JSON.stringify(scanSettings);
      if (text === stored) return;
      if (get().window.reportWrite(await env.data.saveScanSettings(scanSettings))) stored = text;
    },
    makerSiteUrl,
    async checkForUpdate() {
      try {
        const runningVersion = await env.host.appVersion();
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
        get().dialogs.showUpdateNotice({
          version,
          currentVersion: runningVersion,
          notes: textOf(published?.notes) || defaultReleaseNotes,
          downloadUrl: textOf(published?.download_url) || textOf(published?.downloadUrl) || site,
        });
      } catch (error) {
        env.logger.error("App update check skipped:", error);
      }
    },
  };
}
