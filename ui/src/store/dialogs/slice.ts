// The window's small dialogs. Each holds what the user is about to confirm; the change itself is
// the library's, the settings' or the account's.
import { activeScanOf } from "../../library/library_view";
import { pluginKey } from "../../library/names";
import { normalizeScanSettings, unknownVendor } from "../../library/records";
import { firstScanScreenDelayMilliseconds } from "../../library/scan_progress";
import { displayVendor, vendorBeforeEdits } from "../../library/vendors";
import type { SliceContext } from "../app_state";
import type { VendorChange } from "../library/state";
import type { DialogsFields, DialogsSlice } from "./state";
import { initialDialogs } from "./state";

export function dialogsSlice(context: SliceContext<DialogsFields>): DialogsSlice {
  const { set, get, env } = context;
  const dialogs = () => get().dialogs;
  const activeScan = () => activeScanOf(get().library.heldScans, get().library.activeScanId);

  async function closeFirstScanScreen() {
    set({ firstScanScreenOpen: false });
    get().window.reportWrite(await env.data.setFlag("firstScanEducationDismissed"));
  }

  async function changeVendor(change: VendorChange) {
    const { vendorEdit, vendorEditText } = dialogs();
    if (!vendorEdit || !activeScan()) return;
    set({ vendorEdit: null, vendorEditText: "" });
    await get().library.changeVendor(vendorEdit.pluginId, change, vendorEditText.trim() || unknownVendor);
  }

  return {
    ...initialDialogs,
    restoreBackupPrompt: (backupPromptDismissed) => set({ backupPromptDismissed }),

    openScanSettings: () => set({ scanSettingsOpen: true }),
    closeScanSettings() {
      if (!get().library.scanning) set({ scanSettingsOpen: false });
    },
    confirmScanSettings() {
      const { scanSettings } = get().settings;
      return get().library.startScan(
        scanSettings.mode === "custom" ? scanSettings : normalizeScanSettings(undefined),
      );
    },

    async offerFirstScanScreen() {
      let dismissed = false;
      try {
        dismissed = await env.data.isFlagSet("firstScanEducationDismissed");
      } catch (error) {
        env.logger.error("Could not read the first-scan flag:", error);
      }
      if (dismissed) return;
      env.setTimeout(() => set({ firstScanScreenOpen: true }), firstScanScreenDelayMilliseconds);
    },
    closeFirstScanScreen,
    signInFromFirstScanScreen() {
      void closeFirstScanScreen();
      get().account.openDialog("signin", "leave-wizard");
    },
    async dismissBackupPrompt() {
      set({ backupPromptDismissed: true });
      get().window.reportWrite(await env.data.setFlag("backupPromptDismissed"));
    },

    showUpdateNotice: (updateNotice) => set({ updateNotice }),
    closeUpdateNotice: () => set({ updateNotice: null }),
    async openUpdateDownload() {
      const notice = dialogs().updateNotice;
      if (notice) await get().window.openLink(notice.downloadUrl);
    },

    openVendorEdit(plugin) {
      const current = displayVendor(plugin);
      set({
        vendorEdit: {
          pluginId: pluginKey(plugin),
          pluginName: plugin.name,
          currentVendor: current,
          originalVendor: vendorBeforeEdits(plugin),
        },
        vendorEditText: current === unknownVendor ? "" : current,
      });
    },
    setVendorEditText: (vendorEditText) => set({ vendorEditText }),
    cancelVendorEdit: () => set({ vendorEdit: null, vendorEditText: "" }),
    saveVendor: () => changeVendor("save"),
    resetVendor: () => changeVendor("reset"),

    requestTrash: (pluginAwaitingTrash) => set({ pluginAwaitingTrash }),
    cancelTrash() {
      if (!dialogs().trashBusy) set({ pluginAwaitingTrash: null });
    },
    async confirmTrash() {
      const { pluginAwaitingTrash: plugin, trashBusy } = dialogs();
      if (!plugin || trashBusy || !activeScan()) return;
      set({ trashBusy: true });
      try {
        await env.host.movePluginsToTrash(plugin.paths);
      } catch (error) {
        env.logger.error("Could not move plugin to Trash:", error);
        set({ pluginAwaitingTrash: null, trashBusy: false });
        get().window.say("Could not move plugin to Trash.");
        return;
      }
      set({ pluginAwaitingTrash: null, trashBusy: false });
      get().window.say(`Moved "${plugin.name}" to Trash.`);
      await get().library.removeTrashed(plugin);
    },

    requestScanDeletion() {
      const { activeScanId, history } = get().library;
      if (!activeScanId) {
        get().window.say("No scan selected to delete.");
        return;
      }
      const scan = history.find((entry) => entry.id === activeScanId);
      if (!scan) {
        get().window.say("Could not find the selected scan.");
        return;
      }
      set({ scanAwaitingDeletion: scan });
    },
    cancelScanDeletion: () => set({ scanAwaitingDeletion: null }),
    async confirmScanDeletion() {
      const doomed = dialogs().scanAwaitingDeletion;
      if (!doomed) return;
      set({ scanAwaitingDeletion: null });
      await get().library.deleteScan(doomed.id);
    },
  };
}
