import { beforeEach, describe, expect, it, vi } from "vitest";
import { movePluginsToTrash, openUrl, revealInFinder } from "../host";
import { displayVendor } from "../library";
import { activeScanOf } from "./state";
import { makeTestStore, plugin, scan, storeWithHistory, testTime } from "./test_support";

// Every bridge wrapper becomes a mock function that each test sets up.
vi.mock("../host");

beforeEach(() => {
  vi.mocked(revealInFinder).mockReset();
  vi.mocked(movePluginsToTrash).mockReset();
  vi.mocked(openUrl).mockReset();
});

describe("revealing a path", () => {
  it.each([
    ["   ", "No file location is saved.", false],
    ["Pro-Q 3.vst3", "Only the filename was saved. A full file path is needed to show this file.", false],
    [" /Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3 ", "Opening file location...", true],
    ["C:\\Program Files\\Common Files\\VST3\\Pro-Q 3.vst3", "Opening file location...", true],
  ])("%j gives the status %j", async (path, status, called) => {
    vi.mocked(revealInFinder).mockResolvedValue(null);
    const { store } = makeTestStore();
    await store.getState().revealPath(path);
    expect(store.getState().status).toBe(status);
    if (called) expect(revealInFinder).toHaveBeenCalledWith(path.trim());
    else expect(revealInFinder).not.toHaveBeenCalled();
  });

  it("reports a path that the backend cannot show", async () => {
    vi.mocked(revealInFinder).mockRejectedValue("Could not reveal file: /x");
    const { store, logged } = makeTestStore();
    await store.getState().revealPath("/x");
    expect(store.getState().status).toBe(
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
    vi.mocked(movePluginsToTrash).mockResolvedValue(null);
    const { store, storage } = storeWithHistory([library]);
    store.getState().requestTrash(first);
    await store.getState().confirmTrash();
    expect(movePluginsToTrash).toHaveBeenCalledWith(["/a/Echo.vst3", "/a/Echo.component"]);
    const after = activeScanOf(store.getState());
    expect(after?.plugins).toEqual([other]);
    expect(after?.updatedAt).toBe(library.updatedAt);
    expect(store.getState().status).toBe('Moved "Echo" to Trash.');
    expect(store.getState().pluginAwaitingTrash).toBeNull();
    expect(JSON.parse(storage.getItem("rackward-scan-history") ?? "")[0].plugins).toHaveLength(1);
  });

  it("keeps the scan when the move fails", async () => {
    vi.mocked(movePluginsToTrash).mockRejectedValue("Could not move to Trash: denied");
    const { store } = storeWithHistory([library]);
    store.getState().requestTrash(first);
    await store.getState().confirmTrash();
    expect(activeScanOf(store.getState())?.plugins).toHaveLength(3);
    expect(store.getState().status).toBe("Could not move plugin to Trash.");
    expect(store.getState().pluginAwaitingTrash).toBeNull();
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
    store.getState().openVendorEdit(scanned);
    expect(store.getState().vendorEditText).toBe("FabFilter");
    expect(store.getState().vendorEdit?.originalVendor).toBe("FabFilter");
    store.getState().openVendorEdit(plugin({ name: "Mystery" }));
    expect(store.getState().vendorEditText).toBe("");
    expect(store.getState().vendorEdit?.originalVendor).toBe("Unknown vendor");
  });

  it("saves the typed vendor as a manual vendor, moves updatedAt and collapses every group", () => {
    const { store } = storeWithHistory([library]);
    store.setState({ expandedGroups: { FabFilter: true } });
    store.getState().openVendorEdit(scanned);
    store.getState().setVendorEditText("  Other Maker ");
    store.getState().saveVendor();
    const edited = activeScanOf(store.getState());
    expect(edited?.updatedAt).toBe(testTime);
    expect(edited?.plugins[0]).toMatchObject({
      vendor: "Other Maker",
      manualVendor: "Other Maker",
      originalVendor: "FabFilter",
      vendorDomain: "fabfilter.com",
    });
    expect(edited?.plugins[1]).toEqual(neighbour);
    expect(store.getState()).toMatchObject({
      status: "Vendor name updated.",
      expandedGroups: {},
      vendorEdit: null,
      vendorEditText: "",
    });
  });

  it("saves an empty field as the manual vendor Unknown vendor", () => {
    const { store } = storeWithHistory([library]);
    store.getState().openVendorEdit(scanned);
    store.getState().setVendorEditText("   ");
    store.getState().saveVendor();
    const edited = activeScanOf(store.getState())?.plugins[0];
    expect(edited?.manualVendor).toBe("Unknown vendor");
    expect(edited && displayVendor(edited)).toBe("Unknown vendor");
  });

  it("resets to the vendor before the first edit and keeps the original vendor", () => {
    const { store } = storeWithHistory([library]);
    store.getState().openVendorEdit(scanned);
    store.getState().setVendorEditText("Typo Audio");
    store.getState().saveVendor();
    const edited = activeScanOf(store.getState())?.plugins[0];
    if (!edited) throw new Error("the edited plug-in is missing");
    store.getState().openVendorEdit(edited);
    store.getState().setVendorEditText("Second Typo");
    store.getState().saveVendor();
    const twice = activeScanOf(store.getState())?.plugins[0];
    if (!twice) throw new Error("the edited plug-in is missing");
    expect(twice.originalVendor).toBe("FabFilter");
    store.getState().openVendorEdit(twice);
    store.getState().resetVendor();
    expect(activeScanOf(store.getState())?.plugins[0]).toMatchObject({
      vendor: "FabFilter",
      manualVendor: "",
      originalVendor: "FabFilter",
    });
    expect(store.getState().status).toBe("Vendor name reset.");
  });

  it("starts a full sync with the edit's source when someone is signed in", () => {
    const startFullSync = vi.fn();
    const test = makeTestStore({
      cloud: {
        startFullSync,
        syncNote: async () => true,
        syncNoteDeletion: async () => true,
        startScanDeletion: () => undefined,
        whenIdle: async () => undefined,
      },
    });
    test.store.setState({
      history: [library],
      activeScanId: library.id,
      session: { userId: "user-1", email: "me@example.com" },
    });
    test.store.getState().openVendorEdit(scanned);
    test.store.getState().resetVendor();
    expect(startFullSync).toHaveBeenCalledWith(
      expect.objectContaining({ source: "vendor-reset", activeScanId: library.id }),
    );
  });
});

describe("opening links", () => {
  it("reports an empty download link and one that cannot be opened", async () => {
    const { store } = makeTestStore();
    await store.getState().openDownloadLink("");
    expect(store.getState().status).toBe("No download link is available for this plugin yet.");
    expect(openUrl).not.toHaveBeenCalled();
    vi.mocked(openUrl).mockRejectedValue("refused");
    await store.getState().openDownloadLink("https://maker.example/download");
    expect(store.getState().status).toBe("Could not open plugin website.");
    await store.getState().openLink("https://maker.example");
    expect(store.getState().status).toBe("Could not open that link.");
  });

  it("opens the support address as a mail link", async () => {
    vi.mocked(openUrl).mockResolvedValue(undefined);
    const { store } = makeTestStore();
    await store.getState().openSupportMail();
    expect(openUrl).toHaveBeenCalledWith("mailto:help@maker.example");
  });
});
