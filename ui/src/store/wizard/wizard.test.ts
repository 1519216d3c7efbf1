import { beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../../library/__tests__/memory_storage";
import { currentPlatform } from "../../library/installed";
import { planCacheKey } from "../../library/plan_cache";
import {
  deferred,
  type FakeHost,
  fakeHost,
  makeTestStore,
  plugin,
  scan,
  seed,
  storeWithHistory,
} from "../test_support";

const cacheKey = "rackward-rebuild-plan-cache";
const proQ = plugin({
  name: "Pro-Q 3",
  vendor: "FabFilter",
  versions: ["3.21", "3.20"],
  formats: ["VST3", "AU"],
  reinstallUrl: "https://www.fabfilter.com/download",
  paths: [],
});
const room = plugin({ name: "ValhallaRoom", vendor: "Valhalla DSP", paths: [] });
const plan = {
  rebuildMethod: "vendor_installer",
  steps: ["Sign in.", "Download."],
  downloadUrl: "https://x.example/dl",
};

function cachedKeys(storage: { getItem(key: string): string | null }): string[] {
  const text = storage.getItem(cacheKey);
  return text ? Object.keys(JSON.parse(text).plans) : [];
}

let host: FakeHost;
beforeEach(() => {
  host = fakeHost();
});

describe("the wizard for one plug-in", () => {
  it("asks the assistant once and serves the second opening from the cache, after the loading panel is drawn", async () => {
    host.getRebuildInstructions.mockResolvedValue(plan);
    const loadingWhenDrawn: boolean[] = [];
    const test = makeTestStore({
      host,
      afterTwoFrames: async () => {
        loadingWhenDrawn.push(test.store.getState().wizard.plan.loading);
      },
    });
    const { store, storage, logged } = test;

    await store.getState().wizard.openForPlugin(proQ);
    expect(host.getRebuildInstructions).toHaveBeenCalledWith({
      pluginName: "Pro-Q 3",
      vendor: "FabFilter",
      platform: currentPlatform(),
      version: "3.21",
      formats: ["VST3", "AU"],
      savedUrl: "https://www.fabfilter.com/download",
    });
    expect(store.getState().wizard.current).toMatchObject({
      mode: "single",
      title: "Pro-Q 3",
      subtitle: "FabFilter",
    });
    expect(store.getState().wizard.plan).toMatchObject({ plan, loading: false, error: "" });
    expect(store.getState().window.status).toBe("Rebuild plan ready for Pro-Q 3.");
    expect(cachedKeys(storage)).toEqual([planCacheKey(proQ, "FabFilter", currentPlatform())]);

    store.getState().wizard.close();
    expect(store.getState().wizard.current).toBeNull();
    await store.getState().wizard.openForPlugin(proQ);
    expect(host.getRebuildInstructions).toHaveBeenCalledTimes(1);
    expect(store.getState().wizard.plan.plan).toEqual(plan);
    expect(store.getState().window.status).toBe("Using saved rebuild plan for Pro-Q 3.");
    expect(loadingWhenDrawn).toEqual([true, true]);
    expect(logged.map(([label]) => label)).toContain("Rackward using cached rebuild plan:");
  });

  it("sends empty texts and lists for a plug-in that has nothing to say", async () => {
    host.getRebuildInstructions.mockResolvedValue(plan);
    const { store } = makeTestStore({ host });
    await store.getState().wizard.openForPlugin(plugin({ name: "Bare", paths: [] }));
    expect(host.getRebuildInstructions).toHaveBeenCalledWith({
      pluginName: "Bare",
      vendor: "Unknown vendor",
      platform: currentPlatform(),
      version: "",
      formats: [],
      savedUrl: "",
    });
  });

  it.each([
    [
      "the backend's text",
      "Rebuild Assistant returned status 503 Service Unavailable: busy",
      "Rebuild Assistant returned status 503 Service Unavailable: busy",
    ],
    [
      "a failure without a text",
      new Error("bridge gone"),
      "Could not get rebuild instructions for this plugin.",
    ],
  ])("shows %s when the call fails, and asks again next time", async (_, failure, text) => {
    host.getRebuildInstructions.mockRejectedValue(failure);
    const { store, storage } = makeTestStore({ host });
    await store.getState().wizard.openForPlugin(proQ);
    expect(store.getState().wizard.plan).toMatchObject({ plan: null, loading: false, error: text });
    expect(store.getState().window.status).toBe("Could not get rebuild instructions.");
    expect(storage.getItem(cacheKey)).toBeNull();
    store.getState().wizard.close();
    await store.getState().wizard.openForPlugin(proQ);
    expect(host.getRebuildInstructions).toHaveBeenCalledTimes(2);
  });

  it("shows an answer that is no object but does not cache it", async () => {
    host.getRebuildInstructions.mockResolvedValue("just a text");
    const { store, storage } = makeTestStore({ host });
    await store.getState().wizard.openForPlugin(proQ);
    expect(store.getState().wizard.plan.plan).toBe("just a text");
    expect(storage.getItem(cacheKey)).toBeNull();
    store.getState().wizard.close();
    await store.getState().wizard.openForPlugin(proQ);
    expect(host.getRebuildInstructions).toHaveBeenCalledTimes(2);
  });

  it("treats a plan that the storage refuses as a failed call and keeps the plans stored before", async () => {
    host.getRebuildInstructions.mockResolvedValue(plan);
    const before = JSON.stringify({
      version: 4,
      plans: { "other::vendor::linux": { plan, cachedAt: "t0" } },
    });
    const inner = memoryStorage({ [cacheKey]: before });
    const full = {
      ...inner,
      setItem: (key: string, value: string) => {
        if (key === cacheKey) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        inner.setItem(key, value);
      },
    };
    const { store } = makeTestStore({ host, storage: full });
    await store.getState().wizard.openForPlugin(proQ);
    expect(store.getState().wizard.plan).toMatchObject({
      plan: null,
      loading: false,
      error: "Could not get rebuild instructions for this plugin.",
    });
    expect(store.getState().window.status).toBe("Could not get rebuild instructions.");
    expect(inner.getItem(cacheKey)).toBe(before);
  });

  it("asks again after a vendor edit, whose cache key differs", async () => {
    host.getRebuildInstructions.mockResolvedValue(plan);
    const { store } = makeTestStore({ host });
    await store.getState().wizard.openForPlugin(proQ);
    store.getState().wizard.close();
    await store
      .getState()
      .wizard.openForPlugin({ ...proQ, manualVendor: "Quiet Audio", vendor: "Quiet Audio" });
    expect(host.getRebuildInstructions).toHaveBeenCalledTimes(2);
    expect(host.getRebuildInstructions.mock.calls[1]?.[0].vendor).toBe("Quiet Audio");
  });

  it("does not close while a plan loads", async () => {
    const answer = deferred<unknown>();
    host.getRebuildInstructions.mockReturnValue(answer.promise);
    const { store } = makeTestStore({ host });
    const opening = store.getState().wizard.openForPlugin(proQ);
    await vi.waitFor(() => expect(host.getRebuildInstructions).toHaveBeenCalled());
    store.getState().wizard.close();
    expect(store.getState().wizard.current?.mode).toBe("single");
    answer.resolve(plan);
    await opening;
    store.getState().wizard.close();
    expect(store.getState().wizard.current).toBeNull();
    expect(store.getState().wizard.plan.plan).toBeNull();
  });

  it("downloads from the plan's link, or says that there is none", async () => {
    host.openUrl.mockResolvedValue(undefined);
    host.getRebuildInstructions.mockResolvedValueOnce({
      ...plan,
      downloadUrl: "",
      download_url: "https://y.example",
    });
    const { store } = makeTestStore({ host });
    await store.getState().wizard.openForPlugin(proQ);
    await store.getState().wizard.downloadFromPlan();
    expect(host.openUrl).toHaveBeenCalledWith("https://y.example");

    host.getRebuildInstructions.mockResolvedValueOnce({ steps: [] });
    store.getState().wizard.close();
    await store.getState().wizard.openForPlugin(room);
    await store.getState().wizard.downloadFromPlan();
    expect(host.openUrl).toHaveBeenCalledTimes(1);
    expect(store.getState().wizard.plan.error).toBe(
      "No official download link was returned for this plugin.",
    );
    expect(store.getState().wizard.plan.plan).toEqual({ steps: [] });
  });
});

describe("the wizard for the missing plug-ins", () => {
  const installed = plugin({ name: "Installed", vendor: "FabFilter" });
  const library = scan("2025-01-01T00:00:00.000Z", [installed, proQ, room], { machineName: "Old Mac" });
  // This computer's own scan holds the one plug-in that is installed here.
  const machine = { name: "Studio", platform: "Linux", machineId: "0123456789abcdef0123456789abcdef" };
  const here = scan("2025-02-01T00:00:00.000Z", [installed], { machineId: machine.machineId });

  /** A store showing the old computer's scan, on this computer. */
  function storeOnOldScan() {
    const test = storeWithHistory([library, here], { host });
    seed(test.store, { library: { machine } });
    return test;
  }

  it("opens on the missing plug-ins of the view, grouped by vendor, without asking for a plan", () => {
    const { store } = storeOnOldScan();
    store.getState().library.setSearchText("valhalla");
    store.getState().wizard.openForMissing();
    const wizard = store.getState().wizard.current;
    expect(wizard?.mode === "all" && wizard.missingPlugins).toEqual([room]);
    expect(host.getRebuildInstructions).not.toHaveBeenCalled();
  });

  it("says so when nothing in view is missing", () => {
    const { store } = storeOnOldScan();
    store.getState().library.setSearchText("installed");
    store.getState().wizard.openForMissing();
    expect(store.getState().wizard.current).toBeNull();
    expect(store.getState().window.status).toBe("Everything in this view is already marked as installed.");
  });

  it("caches a late answer under its own plug-in but never shows it under another", async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    host.getRebuildInstructions.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { store, storage } = storeOnOldScan();
    store.getState().wizard.openForMissing();

    const startFirst = store.getState().wizard.selectPlugin(proQ);
    await vi.waitFor(() => expect(host.getRebuildInstructions).toHaveBeenCalledTimes(1));
    const startSecond = store.getState().wizard.selectPlugin(room);
    await vi.waitFor(() => expect(host.getRebuildInstructions).toHaveBeenCalledTimes(2));
    first.resolve({ steps: ["For Pro-Q 3."] });
    await startFirst;
    expect(store.getState().wizard.plan).toMatchObject({ plan: null, loading: true });
    expect(store.getState().window.status).toBe("Finding the best reinstall process for ValhallaRoom...");
    expect(cachedKeys(storage)).toEqual([planCacheKey(proQ, "FabFilter", currentPlatform())]);

    second.resolve({ steps: ["For ValhallaRoom."] });
    await startSecond;
    const wizard = store.getState().wizard.current;
    expect(wizard?.mode === "all" && wizard.activePlugin).toBe(room);
    expect(store.getState().wizard.plan).toMatchObject({
      plan: { steps: ["For ValhallaRoom."] },
      loading: false,
    });
  });

  it("drops an answer that arrives after its plug-in was collapsed", async () => {
    const answer = deferred<unknown>();
    host.getRebuildInstructions.mockReturnValueOnce(answer.promise);
    const { store, storage } = storeOnOldScan();
    store.getState().wizard.openForMissing();
    store.getState().wizard.toggleVendor("FabFilter");
    const start = store.getState().wizard.selectPlugin(proQ);
    await vi.waitFor(() => expect(host.getRebuildInstructions).toHaveBeenCalled());
    store.getState().wizard.toggleVendor("FabFilter");
    answer.resolve(plan);
    await start;
    const wizard = store.getState().wizard.current;
    expect(wizard?.mode === "all" && wizard.activePlugin).toBeNull();
    expect(store.getState().wizard.plan.plan).toBeNull();
    expect(cachedKeys(storage)).toHaveLength(1);
  });

  it("shows the answer of an active plug-in that stayed active while another group was toggled", async () => {
    const answer = deferred<unknown>();
    host.getRebuildInstructions.mockReturnValueOnce(answer.promise);
    const { store } = storeOnOldScan();
    store.getState().wizard.openForMissing();
    const start = store.getState().wizard.selectPlugin(proQ);
    await vi.waitFor(() => expect(host.getRebuildInstructions).toHaveBeenCalled());
    store.getState().wizard.toggleVendor("Valhalla DSP");
    expect(store.getState().wizard.plan.loading).toBe(false);
    answer.resolve(plan);
    await start;
    expect(store.getState().wizard.plan.plan).toEqual(plan);
  });
});

describe("the saved-info card's password", () => {
  it("is shown and hidden per note key", () => {
    const { store } = makeTestStore({ host });
    store.getState().wizard.toggleSavedPassword("plugin:fabfilter:proq3");
    expect(store.getState().wizard.shownPasswords).toEqual({ "plugin:fabfilter:proq3": true });
    store.getState().wizard.toggleSavedPassword("plugin:fabfilter:proq3");
    expect(store.getState().wizard.shownPasswords).toEqual({});
  });
});
