import { describe, expect, it } from "vitest";
import { displayVendor } from "../../library/vendors";
import {
  activeScan as activeScanOf,
  cloudOver,
  loadedHistory,
  makeTestStore,
  plugin,
  scan,
  seed,
  signedInAs,
  signedInBackend,
  storedScans,
  storeWithHistory,
  testTime,
} from "../test_support";

describe("revealing a path", () => {
  it.each([
    ["   ", "No file location is saved.", false],
    ["Pro-Q 3.vst3", "Only the filename was saved. A full file path is needed to show this file.", false],
    [" /Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3 ", "Opening file location...", true],
    ["C:\\Program Files\\Common Files\\VST3\\Pro-Q 3.vst3", "Opening file location...", true],
  ])("%j gives the status %j", async (path, status, called) => {
    const { store, host } = makeTestStore();
    host.revealInFinder.mockResolvedValue(null);
    await store.getState().library.revealPath(path);
    expect(store.getState().window.status).toBe(status);
    if (called) expect(host.revealInFinder).toHaveBeenCalledWith(path.trim());
    else expect(host.revealInFinder).not.toHaveBeenCalled();
  });

  it("reports a path that the backend cannot show", async () => {
    const { store, logged, host } = makeTestStore();
    host.revealInFinder.mockRejectedValue("Could not reveal file: /x");
    await store.getState().library.revealPath("/x");
    expect(store.getState().window.status).toBe(
      "Could not reveal that file location. Make sure the file still exists on this computer.",
    );
    expect(logged.some(([, detail]) => detail === "Could not reveal file: /x")).toBe(true);
  });
});

describe("moving a plug-in to the Trash", () => {
  const first = plugin({ name: "Echo", vendor: "Alpha", paths: ["/a/Echo.vst3", "/a/Echo.component"] });
  const namesake = plugin({ name: "Echo", vendor: "Beta", paths: ["/b/Echo.clap"] });
  const other = plugin({ name: "Reverb", vendor: "Alpha" });
  const library = scan("2025-01-01T00:00:00.000Z", [first, namesake, other]);

  it("hands every path over and removes every record with the same name, keeping updatedAt", async () => {
    const { store, database, host } = storeWithHistory([library]);
    host.movePluginsToTrash.mockResolvedValue(null);
    store.getState().dialogs.requestTrash(first);
    await store.getState().dialogs.confirmTrash();
    expect(host.movePluginsToTrash).toHaveBeenCalledWith(["/a/Echo.vst3", "/a/Echo.component"]);
    const after = activeScanOf(store.getState());
    expect(after?.plugins).toEqual([other]);
    expect(after?.updatedAt).toBe(library.updatedAt);
    expect(store.getState().window.status).toBe('Moved "Echo" to Trash.');
    expect(store.getState().dialogs.pluginAwaitingTrash).toBeNull();
    expect(storedScans(database)[0]?.plugins).toEqual([other]);
  });

  it("keeps the scan when the move fails", async () => {
    const { store, host } = storeWithHistory([library]);
    host.movePluginsToTrash.mockRejectedValue("Could not move to Trash: denied");
    store.getState().dialogs.requestTrash(first);
    await store.getState().dialogs.confirmTrash();
    expect(activeScanOf(store.getState())?.plugins).toHaveLength(3);
    expect(store.getState().window.status).toBe("Could not move plugin to Trash.");
    expect(store.getState().dialogs.pluginAwaitingTrash).toBeNull();
  });
});

describe("editing a vendor", () => {
  const scanned = plugin({
    name: "Pro-Q 3",
    vendor: "FabFilter",
    rawVendor: "FF",
    vendorDomain: "fabfilter.com",
  });
  const neighbour = plugin({ name: "Pro-C 2", vendor: "FabFilter" });
  const library = scan("2025-01-01T00:00:00.000Z", [scanned, neighbour]);

  it("opens with the display vendor, or an empty field for an unknown vendor", () => {
    const { store } = storeWithHistory([library]);
    store.getState().dialogs.openVendorEdit(scanned);
    expect(store.getState().dialogs.vendorEditText).toBe("FabFilter");
    expect(store.getState().dialogs.vendorEdit?.originalVendor).toBe("FabFilter");
    store.getState().dialogs.openVendorEdit(plugin({ name: "Mystery" }));
    expect(store.getState().dialogs.vendorEditText).toBe("");
    expect(store.getState().dialogs.vendorEdit?.originalVendor).toBe("Unknown vendor");
  });

  it("saves the typed vendor as a manual vendor, moves updatedAt and collapses every group", () => {
    const { store } = storeWithHistory([library]);
    seed(store, { library: { expandedGroups: { FabFilter: true } } });
    store.getState().dialogs.openVendorEdit(scanned);
    store.getState().dialogs.setVendorEditText("  Other Maker ");
    store.getState().dialogs.saveVendor();
    const edited = activeScanOf(store.getState());
    expect(edited?.updatedAt).toBe(testTime);
    expect(edited?.plugins[0]).toMatchObject({
      vendor: "Other Maker",
      manualVendor: "Other Maker",
      originalVendor: "FabFilter",
      vendorDomain: "fabfilter.com",
    });
    expect(edited?.plugins[1]).toEqual(neighbour);
    expect(store.getState().window.status).toBe("Vendor name updated.");
    expect(store.getState().library.expandedGroups).toEqual({});
    expect(store.getState().dialogs).toMatchObject({ vendorEdit: null, vendorEditText: "" });
  });

  it("saves an empty field as the manual vendor Unknown vendor", () => {
    const { store } = storeWithHistory([library]);
    store.getState().dialogs.openVendorEdit(scanned);
    store.getState().dialogs.setVendorEditText("   ");
    store.getState().dialogs.saveVendor();
    const edited = activeScanOf(store.getState())?.plugins[0];
    expect(edited?.manualVendor).toBe("Unknown vendor");
    expect(edited && displayVendor(edited)).toBe("Unknown vendor");
  });

  it("resets to the vendor before the first edit and keeps the original vendor", () => {
    const { store } = storeWithHistory([library]);
    store.getState().dialogs.openVendorEdit(scanned);
    store.getState().dialogs.setVendorEditText("Typo Audio");
    store.getState().dialogs.saveVendor();
    const edited = activeScanOf(store.getState())?.plugins[0];
    if (!edited) throw new Error("the edited plug-in is missing");
    store.getState().dialogs.openVendorEdit(edited);
    store.getState().dialogs.setVendorEditText("Second Typo");
    store.getState().dialogs.saveVendor();
    const twice = activeScanOf(store.getState())?.plugins[0];
    if (!twice) throw new Error("the edited plug-in is missing");
    expect(twice.originalVendor).toBe("FabFilter");
    store.getState().dialogs.openVendorEdit(twice);
    store.getState().dialogs.resetVendor();
    expect(activeScanOf(store.getState())?.plugins[0]).toMatchObject({
      vendor: "FabFilter",
      manualVendor: "",
      originalVendor: "FabFilter",
    });
    expect(store.getState().window.status).toBe("Vendor name reset.");
  });

  it("syncs the edited scan to the cloud when someone is signed in", async () => {
    const backend = signedInBackend();
    const test = makeTestStore({ cloud: cloudOver(backend) });
    seed(test.store, {
      library: loadedHistory([library]),
      account: signedInAs(backend.heldSession()),
    });
    test.state().dialogs.openVendorEdit(scanned);
    test.state().dialogs.resetVendor();
    await test.state().account.whenCloudIdle();
    expect(test.logged.find(([label]) => label === "Starting Rackward cloud sync")?.[1]).toMatchObject({
      source: "vendor-reset",
    });
    expect(backend.scans.map((row) => row.local_scan_id)).toEqual([library.id]);
  });
});

describe("opening links", () => {
  it("reports an empty download link and one that cannot be opened", async () => {
    const { store, host } = makeTestStore();
    await store.getState().window.openDownloadLink("");
    expect(store.getState().window.status).toBe("No download link is available for this plugin yet.");
    expect(host.openUrl).not.toHaveBeenCalled();
    host.openUrl.mockRejectedValue("refused");
    await store.getState().window.openDownloadLink("https://maker.example/download");
    expect(store.getState().window.status).toBe("Could not open plugin website.");
    await store.getState().window.openLink("https://maker.example");
    expect(store.getState().window.status).toBe("Could not open that link.");
  });

  it("opens the support address as a mail link", async () => {
    const { store, host } = makeTestStore();
    host.openUrl.mockResolvedValue(undefined);
    await store.getState().window.openSupportMail();
    expect(host.openUrl).toHaveBeenCalledWith("mailto:help@maker.example");
  });
});
