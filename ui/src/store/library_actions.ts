// The library view's actions: search, groups, links, reveal, move to the Trash and vendor edits.
import { movePluginsToTrash, openUrl, revealInFinder } from "../host";
import type { LibraryPlugin } from "../library";
import {
  displayVendor,
  normalizeLibraryPlugin,
  normalizeScan,
  pluginKey,
  storeHistory,
  unknownVendor,
} from "../library";
import type { ActionContext, AppActions } from "./actions";
import { isoNow, reportWrite } from "./actions";
import { focusAfterRemoval, focusOnVendorOf } from "./focus_request";
import { activeScanOf } from "./state";

type LibraryActions = Pick<
  AppActions,
  | "openLink"
  | "openSupportMail"
  | "openDownloadLink"
  | "setSearchText"
  | "toggleGroup"
  | "revealPath"
  | "requestTrash"
  | "cancelTrash"
  | "confirmTrash"
  | "openVendorEdit"
  | "setVendorEditText"
  | "cancelVendorEdit"
  | "saveVendor"
  | "resetVendor"
  | "clearFocusRequest"
>;

function firstNonEmpty(...texts: string[]): string {
  return texts.find((text) => text !== "") ?? "";
}

/** What the vendor of an edited plug-in becomes: the typed vendor, or the scanner's on a reset. */
type VendorChange = "save" | "reset";

function changedPlugin(plugin: LibraryPlugin, change: VendorChange, typedVendor: string): LibraryPlugin {
  if (change === "save") {
    return normalizeLibraryPlugin({
      ...plugin,
      vendor: typedVendor,
      manualVendor: typedVendor,
      originalVendor: firstNonEmpty(plugin.originalVendor, plugin.vendor),
    });
  }
  return normalizeLibraryPlugin({
    ...plugin,
    vendor: firstNonEmpty(plugin.originalVendor, plugin.rawVendor, plugin.vendor) || unknownVendor,
    manualVendor: "",
  });
}

export function libraryActions(context: ActionContext): LibraryActions {
  const { set, get, env } = context;

  function changeVendor(change: VendorChange) {
    const state = get();
    const edit = state.vendorEdit;
    const scan = activeScanOf(state);
    if (!edit || !scan) return;
    const typedVendor = state.vendorEditText.trim() || unknownVendor;
    let changed: LibraryPlugin | undefined;
    const changedScan = normalizeScan({
      ...scan,
      updatedAt: isoNow(context),
      plugins: scan.plugins.map((plugin) => {
        if (pluginKey(plugin) !== edit.pluginId) return plugin;
        changed = changedPlugin(plugin, change, typedVendor);
        return changed;
      }),
    });
    const history = state.history.map((entry) => (entry.id === scan.id ? changedScan : entry));
    const write = storeHistory(env.storage, history, state.activeScanId);
    set({
      history,
      expandedGroups: {},
      vendorEdit: null,
      vendorEditText: "",
      status: change === "save" ? "Vendor name updated." : "Vendor name reset.",
      focusRequest: changed ? focusOnVendorOf(changed) : { target: "library" },
    });
    reportWrite(context, write);
    if (get().session) {
      context.cloud.startFullSync({
        source: change === "save" ? "vendor-edit" : "vendor-reset",
        scanHistory: history,
        activeScanId: state.activeScanId,
      });
    }
  }

  async function openLink(url: string) {
    try {
      await openUrl(url);
    } catch (error) {
      env.logger.error("Could not open link:", error);
      set({ status: "Could not open that link." });
    }
  }

  return {
    openLink,
    openSupportMail: () => openLink(`mailto:${context.supportEmail}`),
    openDownloadLink: async (link) => {
      if (!link) {
        set({ status: "No download link is available for this plugin yet." });
        return;
      }
      try {
        await openUrl(link);
      } catch (error) {
        env.logger.error("Could not open plugin website:", error);
        set({ status: "Could not open plugin website." });
      }
    },

    setSearchText: (text) => set({ searchText: text }),
    toggleGroup: (name) => {
      const expandedGroups = { ...get().expandedGroups };
      if (expandedGroups[name]) delete expandedGroups[name];
      else expandedGroups[name] = true;
      set({ expandedGroups });
    },

    revealPath: async (rawPath) => {
      const path = rawPath.trim();
      if (!path) {
        set({ status: "No file location is saved." });
        return;
      }
      if (!path.includes("/") && !path.includes("\\")) {
        set({ status: "Only the filename was saved. A full file path is needed to show this file." });
        return;
      }
      try {
        await revealInFinder(path);
        set({ status: "Opening file location..." });
      } catch (error) {
        env.logger.error("Could not reveal file location:", error);
        set({
          status: "Could not reveal that file location. Make sure the file still exists on this computer.",
        });
      }
    },

    requestTrash: (plugin) => set({ pluginAwaitingTrash: plugin }),
    cancelTrash: () => {
      if (!get().trashBusy) set({ pluginAwaitingTrash: null });
    },
    confirmTrash: async () => {
      const plugin = get().pluginAwaitingTrash;
      if (!plugin || get().trashBusy || !activeScanOf(get())) return;
      set({ trashBusy: true });
      try {
        await movePluginsToTrash(plugin.paths);
      } catch (error) {
        env.logger.error("Could not move plugin to Trash:", error);
        set({ status: "Could not move plugin to Trash.", pluginAwaitingTrash: null, trashBusy: false });
        return;
      }
      const state = get();
      const scan = activeScanOf(state);
      if (scan) {
        const focusRequest = focusAfterRemoval(scan.plugins, state.searchText, plugin);
        const trimmedScan = { ...scan, plugins: scan.plugins.filter((entry) => entry.name !== plugin.name) };
        const history = state.history.map((entry) => (entry.id === scan.id ? trimmedScan : entry));
        const write = storeHistory(env.storage, history, state.activeScanId);
        set({
          history,
          status: `Moved "${plugin.name}" to Trash.`,
          pluginAwaitingTrash: null,
          trashBusy: false,
          focusRequest,
        });
        reportWrite(context, write);
        return;
      }
      set({ status: `Moved "${plugin.name}" to Trash.`, pluginAwaitingTrash: null, trashBusy: false });
    },

    openVendorEdit: (plugin) => {
      const current = displayVendor(plugin);
      set({
        vendorEdit: {
          pluginId: pluginKey(plugin),
          pluginName: plugin.name,
          currentVendor: current,
          originalVendor:
            firstNonEmpty(plugin.originalVendor, plugin.rawVendor, plugin.vendor) || unknownVendor,
        },
        vendorEditText: current === unknownVendor ? "" : current,
      });
    },
    setVendorEditText: (text) => set({ vendorEditText: text }),
    cancelVendorEdit: () => set({ vendorEdit: null, vendorEditText: "" }),
    saveVendor: () => changeVendor("save"),
    resetVendor: () => changeVendor("reset"),
    clearFocusRequest: () => set({ focusRequest: null }),
  };
}
