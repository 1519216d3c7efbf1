// The window's status line, focus requests, links, and the start-up that fills every feature.
import { writeFailedText } from "../../library/note_protection";
import type { SliceContext } from "../app_state";
import type { WindowFields, WindowSlice } from "./state";
import { initialWindow } from "./state";

/** Said after a reason why the local data cannot be read or written. */
export const unsavedInThisWindowText = "Changes made in this window are not saved.";

export function windowSlice(context: SliceContext<WindowFields>, supportEmail: string): WindowSlice {
  const { set, get, env } = context;

  /**
   * Fills each feature from the local data: the active scan with the summaries of the others and the
   * small values first, so that the library paints, then the notes. The restored history is judged
   * against this computer, so it is shown once `identity` (asked for first) has answered, rather than
   * showing every plug-in missing for a moment. The vendor catalogue is refreshed once the first
   * reads are on their way, since the native side answers in the order it is asked.
   */
  async function loadLocalData(identity: Promise<void>) {
    const { library } = get();
    const opening = await env.data.open();
    if (!opening.ok) {
      env.logger.error("Local data unavailable:", opening.failure);
      const aliases = refreshVendorAliases();
      await identity;
      await library.restore({ history: [], activeScanId: "", activeScan: undefined });
      set({ status: `${opening.failure} ${unsavedInThisWindowText}` });
      await aliases;
      return;
    }
    for (const notice of opening.notices) env.logger.warn("Local data:", notice);
    if (opening.notices.length > 0) set({ status: opening.notices.join(" ") });

    const active = env.data.readActiveScan();
    const summaries = env.data.readScanSummaries();
    const values = env.data.readStartValues();
    const notes = env.data.readNotes();
    const scanSync = env.data.readScanSyncState();
    const noteSync = env.data.readNoteSyncState();
    const aliases = refreshVendorAliases();
    try {
      const [read, history, start] = await Promise.all([active, summaries, values]);
      get().settings.restore(start.scanSettings);
      get().account.restoreLastSyncAt(start.lastSyncAt);
      get().dialogs.restoreBackupPrompt(start.backupPromptDismissed);
      await identity;
      await library.restore({ history, activeScanId: read.activeScanId, activeScan: read.scan });
    } catch (error) {
      env.logger.error("Local data unreadable:", error);
      await identity;
      await library.restore({ history: [], activeScanId: "", activeScan: undefined });
      set({ status: `${String(error)} ${unsavedInThisWindowText}` });
    }
    try {
      get().account.restoreScanSync(await scanSync);
    } catch (error) {
      env.logger.error("The scans' cloud sync state could not be read:", error);
    }
    try {
      get().notes.restore(await notes);
    } catch (error) {
      env.logger.error("Reinstall notes could not be read:", error);
    }
    try {
      get().notes.restoreSync(await noteSync);
    } catch (error) {
      env.logger.error("The notes' cloud sync state could not be read:", error);
    }
    await aliases;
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
      // A restored session starts a sync of the notes, so it waits until they are open.
      await Promise.all([
        loadLocalData(get().library.loadMachineIdentity()).then(() => get().account.watch()),
        get().settings.checkForUpdate(),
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
