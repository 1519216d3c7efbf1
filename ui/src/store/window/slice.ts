// The window's status line, focus requests, links, and the start-up that fills every feature.
import { writeFailedText } from "../../library/note_protection";
import type { SliceContext } from "../app_state";
import type { WindowFields, WindowSlice } from "./state";
import { initialWindow } from "./state";

export function windowSlice(context: SliceContext<WindowFields>, supportEmail: string): WindowSlice {
  const { set, get, env } = context;

  /** Fills each feature from the local data: everything at once but the notes, which follow. */
  async function loadLocalData() {
    const loading = env.data.startLoading();
    const { history, activeScanId, noteUpdatedAt, lastSyncAt, scanSettings, backupPromptDismissed } =
      loading.state;
    const state = get();
    state.library.restore({ history, activeScanId });
    state.notes.restoreTimes(noteUpdatedAt);
    state.account.restoreLastSyncAt(lastSyncAt);
    state.settings.restore(scanSettings);
    state.dialogs.restoreBackupPrompt(backupPromptDismissed);
    state.account.restoreScanSync(env.data.loadScanSyncState());
    get().window.reportWrite(loading.write);
    await get().notes.restoreOpened(await loading.opening);
    get().notes.restoreSync(await env.data.loadNoteSyncState());
  }

  async function refreshVendorAliases() {
    try {
      env.logger.log("Vendor aliases refreshed:", await env.host.refreshVendorAliasCache());
    } catch (error) {
      env.logger.error("Vendor alias refresh skipped:", error);
    }
  }

  async function openLink(url: string) {
    try {
      await env.host.openUrl(url);
    } catch (error) {
      env.logger.error("Could not open link:", error);
      set({ status: "Could not open that link." });
    }
  }

  return {
    ...initialWindow,
    startUp: async () => {
      await Promise.all([
        // A restored session starts a sync of the notes, so it waits until they are open.
        loadLocalData().then(() => get().account.watch()),
        get().settings.checkForUpdate(),
        refreshVendorAliases(),
        get().library.loadMachineIdentity(),
      ]);
    },
    say: (status) => set({ status }),
    requestFocus: (focusRequest) => set({ focusRequest }),
    clearFocusRequest: () => set({ focusRequest: null }),
    reportWrite(write) {
      if (write.ok) return true;
      env.logger.error(`Could not store ${write.key}:`, write.error);
      set({ status: writeFailedText(write) });
      return false;
    },
    openLink,
    openSupportMail: () => openLink(`mailto:${supportEmail}`),
    async openDownloadLink(link) {
      if (!link) {
        set({ status: "No download link is available for this plugin yet." });
        return;
      }
      try {
        await env.host.openUrl(link);
      } catch (error) {
        env.logger.error("Could not open plugin website:", error);
        set({ status: "Could not open plugin website." });
      }
    },
  };
}
