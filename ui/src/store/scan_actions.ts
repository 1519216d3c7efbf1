// The scan workflow and the scan history: settings, the scan itself with its progress texts,
// the first-scan screen, choosing and deleting scans.
import { scanPlugins } from "../host";
import type { ScanSettings } from "../library";
import {
  addScan,
  buildLibrary,
  chooseScan,
  isFlagSet,
  normalizeScan,
  normalizeScanSettings,
  removeScan,
  setFlag,
  storageKeys,
  storeScanSettings,
  toScanCommandOptions,
} from "../library";
import type { ActionContext, AppActions } from "./actions";
import { isoNow, reportWrite } from "./actions";
import { firstScanScreenDelayMilliseconds, progressStepMilliseconds, progressTexts } from "./progress_texts";

export const customScanFallbackNotice =
  "Custom folder options need a matching update of the scan command, so a default scan was completed instead.";

type ScanActions = Pick<
  AppActions,
  | "openScanSettings"
  | "closeScanSettings"
  | "editScanSettings"
  | "startScan"
  | "confirmScanSettings"
  | "closeFirstScanScreen"
  | "signInFromFirstScanScreen"
  | "dismissBackupPrompt"
  | "chooseScan"
  | "requestScanDeletion"
  | "cancelScanDeletion"
  | "confirmScanDeletion"
>;

export function scanActions(context: ActionContext): ScanActions {
  const { set, get, env } = context;
  let progressTimer: unknown = null;

  function startProgress() {
    set({ progressIndex: 0 });
    progressTimer = env.setInterval(() => {
      set({ progressIndex: (get().progressIndex + 1) % progressTexts.length });
    }, progressStepMilliseconds);
  }

  function stopProgress() {
    if (progressTimer !== null) env.clearInterval(progressTimer);
    progressTimer = null;
    set({ progressIndex: 0 });
  }

  /** The scan with the settings' folders; a backend that refuses them gets a default scan. */
  async function scanWithFallback(settings: ScanSettings) {
    try {
      return await scanPlugins(toScanCommandOptions(settings));
    } catch (error) {
      env.logger.error("scan_plugins did not accept scan options, retrying default scan:", error);
      const plugins = await scanPlugins();
      if (settings.mode === "custom") set({ scanNotice: customScanFallbackNotice });
      return plugins;
    }
  }

  async function startScan(requested: ScanSettings) {
    if (get().scanning) return;
    const settings = normalizeScanSettings(requested);
    set({
      scanSettings: settings,
      scanSettingsOpen: false,
      scanning: true,
      scanNotice: "",
      status: "Scanning plugin folders...",
    });
    reportWrite(context, storeScanSettings(env.storage, settings));
    startProgress();
    const firstScan =
      get().history.length === 0 && !isFlagSet(env.storage, storageKeys.firstScanEducationDismissed);
    let scanned = false;
    try {
      await env.afterTwoFrames();
      const found = await scanWithFallback(settings);
      if (!Array.isArray(found)) throw new Error("the scan answered with something other than a list");
      const machine = get().machine;
      const now = isoNow(context);
      const library = buildLibrary(found, machine, now);
      const scan = normalizeScan({
        id: now,
        machineName: machine.name,
        platform: machine.platform,
        machineId: machine.machineId,
        scannedAt: now,
        updatedAt: now,
        deletedAt: null,
        plugins: library,
      });
      const change = addScan(env.storage, get().history, scan);
      set({ history: change.history, activeScanId: change.activeScanId });
      if (get().session) {
        context.cloud.startFullSync({
          source: "scan-complete",
          scanHistory: change.history,
          activeScanId: change.activeScanId,
        });
      }
      set({ expandedGroups: {}, status: `Scan complete. ${scan.plugins.length} plugins found.` });
      scanned = true;
      reportWrite(context, change.write);
      if (firstScan) {
        env.setTimeout(() => set({ firstScanScreenOpen: true }), firstScanScreenDelayMilliseconds);
      }
    } catch (error) {
      env.logger.error("Scan failed:", error);
      set({ status: "Scan failed. Check Terminal for errors." });
    } finally {
      stopProgress();
      // The scan button was disabled while the scan ran, which took focus off the page.
      set({ scanning: false, focusRequest: { target: scanned ? "library" : "scan-button" } });
    }
  }

  function closeFirstScanScreen() {
    set({ firstScanScreenOpen: false });
    reportWrite(context, setFlag(env.storage, storageKeys.firstScanEducationDismissed));
  }

  return {
    openScanSettings: () => set({ scanSettingsOpen: true }),
    closeScanSettings: () => {
      if (!get().scanning) set({ scanSettingsOpen: false });
    },
    editScanSettings: (settings) => set({ scanSettings: normalizeScanSettings(settings) }),
    startScan,
    confirmScanSettings: () => {
      const { scanSettings } = get();
      return startScan(scanSettings.mode === "custom" ? scanSettings : normalizeScanSettings(undefined));
    },

    closeFirstScanScreen,
    signInFromFirstScanScreen: () => {
      closeFirstScanScreen();
      get().openAccountDialog("signin", "leave-wizard");
    },
    dismissBackupPrompt: () => {
      set({ backupPromptDismissed: true });
      reportWrite(context, setFlag(env.storage, storageKeys.backupPromptDismissed));
    },

    chooseScan: (scanId) => {
      if (!get().history.some((scan) => scan.id === scanId)) return;
      const change = chooseScan(env.storage, get().history, scanId);
      set({ activeScanId: change.activeScanId, expandedGroups: {}, searchText: "", scanNotice: "" });
      reportWrite(context, change.write);
    },

    requestScanDeletion: () => {
      const { activeScanId, history } = get();
      if (!activeScanId) {
        set({ status: "No scan selected to delete." });
        return;
      }
      const scan = history.find((entry) => entry.id === activeScanId);
      if (!scan) {
        set({ status: "Could not find the selected scan." });
        return;
      }
      set({ scanAwaitingDeletion: scan });
    },
    cancelScanDeletion: () => set({ scanAwaitingDeletion: null }),
    confirmScanDeletion: () => {
      const doomed = get().scanAwaitingDeletion;
      if (!doomed) return;
      set({ expandedGroups: {}, searchText: "", scanAwaitingDeletion: null });
      const change = removeScan(env.storage, get().history, doomed.id);
      set({ history: change.history, activeScanId: change.activeScanId });
      if (get().session) context.cloud.startScanDeletion(doomed.id);
      set({ scanNotice: "Deleted selected scan from history.", focusRequest: { target: "scan-history" } });
      reportWrite(context, change.write);
    },
  };
}
