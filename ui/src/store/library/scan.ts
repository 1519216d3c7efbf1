// The scan: the settings stored, the progress texts cycling while the scan runs, the library built
// from what it found at the head of the history, and a cloud sync while signed in. The library shows
// as soon as it is built and the scan is written once it is drawn; it is reported complete once it
// is stored.
import { buildLibrary } from "../../library/build_library";
import type { HistoryStep } from "../../library/history_changes";
import { scanAdded } from "../../library/history_changes";
import type { ScanRecord, ScanSettings } from "../../library/records";
import { normalizeScan, normalizeScanSettings, toScanCommandOptions } from "../../library/records";
import { progressStepMilliseconds, progressTexts } from "../../library/scan_progress";
import type { SliceContext } from "../app_state";
import type { LibraryActions, LibraryFields, WriteTiming } from "./state";

export const customScanFallbackNotice =
  "Custom folder options need a matching update of the scan command, so a default scan was completed instead.";

export function scanActions(
  context: SliceContext<LibraryFields>,
  apply: (step: HistoryStep, held: readonly ScanRecord[], timing: WriteTiming) => Promise<boolean>,
): Pick<LibraryActions, "startScan"> {
  const { set, get, env } = context;
  let progressTimer: unknown = null;

  function startProgress() {
    set({ progressIndex: 0 });
    progressTimer = env.setInterval(() => {
      set({ progressIndex: (get().library.progressIndex + 1) % progressTexts.length });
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
      return await env.host.scanPlugins(toScanCommandOptions(settings));
    } catch (error) {
      env.logger.error("scan_plugins did not accept scan options, retrying default scan:", error);
      const plugins = await env.host.scanPlugins();
      if (settings.mode === "custom") set({ scanNotice: customScanFallbackNotice });
      return plugins;
    }
  }

  return {
    async startScan(requested) {
      if (get().library.scanning) return;
      const settings = normalizeScanSettings(requested);
      get().dialogs.closeScanSettings();
      set({ scanning: true, scanNotice: "" });
      get().window.say("Scanning plugin folders...");
      get().settings.save(settings);
      startProgress();
      const firstScan = get().library.history.length === 0;
      let scanned = false;
      try {
        await env.afterTwoFrames();
        const found = await scanWithFallback(settings);
        if (!Array.isArray(found)) throw new Error("the scan answered with something other than a list");
        const machine = get().library.machine;
        const now = env.now().toISOString();
        // The library comes normalised from buildLibrary; normalising its thousands of plug-ins a
        // second time would change none of them.
        const scan: ScanRecord = {
          ...normalizeScan({
            id: now,
            machineName: machine.name,
            platform: machine.platform,
            machineId: machine.machineId,
            scannedAt: now,
            updatedAt: now,
            deletedAt: null,
          }),
          plugins: buildLibrary(found, machine, now),
        };
        set({ expandedGroups: {} });
        scanned = true;
        stopProgress();
        set({ scanning: false });
        const stored = await apply(scanAdded(get().library.history, scan), [scan], "after-paint");
        if (stored) get().window.say(`Scan complete. ${scan.plugins.length} plugins found.`);
        get().account.requestFullSync("scan-complete");
        if (firstScan) await get().dialogs.offerFirstScanScreen();
      } catch (error) {
        env.logger.error("Scan failed:", error);
        get().window.say("Scan failed. Check Terminal for errors.");
      } finally {
        stopProgress();
        set({ scanning: false });
        // The scan button was disabled while the scan ran, which took focus off the page.
        get().window.requestFocus({ target: scanned ? "library" : "scan-button" });
      }
    },
  };
}
