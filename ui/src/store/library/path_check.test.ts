import { describe, expect, it } from "vitest";
import type { Plugin } from "../../library/backend_records";
import { thisComputerOf } from "../../library/installed";
import { libraryViewOf } from "../../library/library_view";
import { existingPathsFor } from "../../library/path_answers";
import type { AppStore } from "../app_state";
import {
  deferred,
  makeTestStore,
  plugin,
  scan,
  seed,
  storeWithHistory,
  type TestStore,
} from "../test_support";

const thisId = "0123456789abcdef0123456789abcdef";
const studio = { name: "Studio", platform: "Linux", machineId: thisId };

const echo = plugin({ name: "Echo", vendor: "Alpha", paths: ["/old/Echo.vst3", "/old/Echo.clap"] });
const delay = plugin({ name: "Delay", vendor: "Alpha", paths: ["/old/Delay.vst3"] });
const chorus = plugin({ name: "Chorus", vendor: "Beta", paths: ["/old/Chorus.vst3"] });
/** The old computer's scan: another machine id, a name of its own. */
const oldScan = scan("2025-01-01T00:00:00.000Z", [chorus, delay, echo], {
  machineName: "Old Studio",
  machineId: "fedcba9876543210fedcba9876543210",
});
/** This computer's scan, which holds Chorus at another path. */
const hereScan = scan(
  "2025-02-01T00:00:00.000Z",
  [plugin({ name: "Chorus", vendor: "Beta", paths: ["/new/Chorus.vst3"] })],
  { machineName: "Studio", machineId: thisId },
);

/** The old scan shown, with this computer's scan in the history and this computer known. */
function storeOnOldScan(): TestStore {
  const test = storeWithHistory([oldScan, hereScan]);
  seed(test.store, { library: { machine: studio } });
  return test;
}

/** The names the view shows as missing, worked out as the screens do. */
function missingNames(state: AppStore): string[] {
  const { history, activeScanId, machine, existingPaths } = state.library;
  const view = libraryViewOf(
    history,
    activeScanId,
    "",
    thisComputerOf(machine),
    existingPathsFor(existingPaths, activeScanId),
  );
  return view.plugins.filter((entry) => !view.isInstalled(entry)).map((entry) => entry.name);
}

/** The paths of the last check the backend was asked for. */
function lastAskedPaths(test: TestStore): string[] | undefined {
  return test.host.findExistingPaths.mock.calls.at(-1)?.[0];
}

function found(name: string, path: string): Plugin {
  return {
    name,
    vendor: "Gamma",
    vendor_domain: "",
    reinstall_url: "",
    vendor_confidence: 0.9,
    vendor_sources: [],
    raw_vendor: "Gamma",
    format: "VST3",
    version: "1.0",
    path,
  };
}

describe("checking which paths of the shown scan exist here", () => {
  it.each<[string, (test: TestStore) => Promise<unknown> | unknown, string[]]>([
    [
      "the window opens on a stored history",
      (test) => {
        seed(test.store, { library: { history: [], activeScanId: "" } });
        test.state().library.restore({ history: [hereScan, oldScan], activeScanId: oldScan.id });
      },
      ["/old/Chorus.vst3", "/old/Delay.vst3", "/old/Echo.vst3", "/old/Echo.clap"],
    ],
    ["another scan is chosen", (test) => test.state().library.chooseScan(hereScan.id), ["/new/Chorus.vst3"]],
    [
      "a scan completes",
      (test) => {
        test.host.scanPlugins.mockResolvedValue([found("Flanger", "/scanned/Flanger.vst3")]);
        return test
          .state()
          .library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
      },
      ["/scanned/Flanger.vst3"],
    ],
    [
      "a plug-in is moved to the Trash",
      (test) => {
        test.host.movePluginsToTrash.mockResolvedValue(null);
        test.state().dialogs.requestTrash(echo);
        return test.state().dialogs.confirmTrash();
      },
      ["/old/Chorus.vst3", "/old/Delay.vst3"],
    ],
    [
      "the shown scan is deleted",
      (test) => test.state().library.deleteScan(oldScan.id),
      ["/new/Chorus.vst3"],
    ],
    [
      "a sync brings the shown scan with other plug-ins",
      (test) =>
        test.state().library.applySyncedHistory({
          history: [{ ...oldScan, plugins: [delay] }, hereScan],
          activeScanId: oldScan.id,
        }),
      ["/old/Delay.vst3"],
    ],
    [
      "the window regains the focus",
      (test) => test.state().library.checkExistingPaths(),
      oldScan.plugins.flatMap((entry) => entry.paths),
    ],
  ])("runs when %s, for the scan then shown", async (_trigger, act, paths) => {
    const test = storeOnOldScan();
    await act(test);
    await test.state().library.whenPathsChecked();
    expect(test.host.findExistingPaths).toHaveBeenCalledTimes(1);
    expect(lastAskedPaths(test)).toEqual(paths);
  });

  it.each<[string, (test: TestStore) => void]>([
    ["the shown scan is chosen again", (test) => test.state().library.chooseScan(oldScan.id)],
    ["the search changes", (test) => test.state().library.setSearchText("echo")],
    ["a group opens", (test) => test.state().library.toggleGroup("Alpha")],
  ])("does not run when %s", async (_change, act) => {
    const test = storeOnOldScan();
    act(test);
    await test.state().library.whenPathsChecked();
    expect(test.host.findExistingPaths).not.toHaveBeenCalled();
  });

  it("asks nothing for a scan without a path that could be on this computer", async () => {
    const windows = scan("2025-03-01T00:00:00.000Z", [
      plugin({ name: "Kontakt", paths: ["C:\\Program Files\\Common Files\\VST3\\Kontakt.vst3"] }),
      plugin({ name: "Bare", paths: ["Bare.vst3"] }),
    ]);
    const test = storeWithHistory([windows]);
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    expect(test.host.findExistingPaths).not.toHaveBeenCalled();
    expect(test.state().library.existingPaths.get(windows.id)).toEqual(new Set());
  });

  it("shows as installed what exists here or what this computer's newest scan holds, and Reinstall All takes the rest", async () => {
    const test = storeOnOldScan();
    expect(missingNames(test.state()), "before the first answer, this computer's scan alone").toEqual([
      "Delay",
      "Echo",
    ]);
    test.host.findExistingPaths.mockImplementation(async (paths) =>
      paths.map((path) => path === "/old/Echo.clap"),
    );
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    expect(missingNames(test.state())).toEqual(["Delay"]);

    test.state().wizard.openForMissing();
    const wizard = test.state().wizard.current;
    expect(wizard?.mode === "all" && wizard.missingPlugins).toEqual([delay]);
  });

  it("keeps an answer under its own scan, so a late answer for another scan changes nothing shown", async () => {
    const test = storeOnOldScan();
    const forOld = deferred<boolean[]>();
    const forHere = deferred<boolean[]>();
    test.host.findExistingPaths.mockReturnValueOnce(forOld.promise).mockReturnValueOnce(forHere.promise);
    test.state().library.checkExistingPaths();
    test.state().library.chooseScan(hereScan.id);
    // Had the old scan's answer been read against this scan's paths, Chorus would count as found.
    forOld.resolve([false, false, false, true]);
    await expect.poll(() => test.host.findExistingPaths.mock.calls.length).toBe(2);
    expect(test.state().library.existingPaths.get(oldScan.id)).toEqual(new Set(["/old/Echo.clap"]));
    expect(existingPathsFor(test.state().library.existingPaths, hereScan.id)).toEqual(new Set());

    forHere.resolve([false]);
    await test.state().library.whenPathsChecked();
    expect(test.state().library.existingPaths.get(hereScan.id)).toEqual(new Set());
    test.state().library.chooseScan(oldScan.id);
    expect(missingNames(test.state()), "the old scan's own answer is there at once").toEqual(["Delay"]);
  });

  it("keeps showing the previous answer while a refresh runs, then the new one", async () => {
    const test = storeOnOldScan();
    test.host.findExistingPaths.mockResolvedValueOnce([false, true, false, false]);
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    expect(missingNames(test.state())).toEqual(["Echo"]);

    const refresh = deferred<boolean[]>();
    test.host.findExistingPaths.mockReturnValueOnce(refresh.promise);
    const shown: string[][] = [];
    const unsubscribe = test.store.subscribe((state) => shown.push(missingNames(state)));
    test.state().library.checkExistingPaths();
    await expect.poll(() => test.host.findExistingPaths.mock.calls.length).toBe(2);
    expect(missingNames(test.state())).toEqual(["Echo"]);
    refresh.resolve([false, false, false, true]);
    await test.state().library.whenPathsChecked();
    unsubscribe();
    expect(shown).toEqual([["Delay"]]);
  });

  it.each<[string, () => Promise<unknown>, unknown]>([
    [
      "the check fails",
      () => Promise.reject("find_existing_paths: paths: too many"),
      "find_existing_paths: paths: too many",
    ],
    ["the answer has too few values", () => Promise.resolve([true]), expect.any(Error)],
  ])("falls back to this computer's scans and logs it when %s", async (_case, answer, logged) => {
    const test = storeOnOldScan();
    test.host.findExistingPaths.mockResolvedValueOnce([true, true, true, true]);
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    expect(missingNames(test.state())).toEqual([]);

    test.host.findExistingPaths.mockImplementationOnce(answer as () => Promise<boolean[]>);
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    expect(missingNames(test.state())).toEqual(["Delay", "Echo"]);
    expect(test.logged).toContainEqual(["Could not check plugin paths:", logged]);
  });

  it("forgets the answers of scans that have left the history", async () => {
    const test = storeOnOldScan();
    test.state().library.checkExistingPaths();
    await test.state().library.whenPathsChecked();
    test.state().library.deleteScan(oldScan.id);
    await test.state().library.whenPathsChecked();
    expect([...test.state().library.existingPaths.keys()]).toEqual([hereScan.id]);
  });
});

describe("the scan just made", () => {
  it("counts its plug-ins as installed from the start, before any answer", async () => {
    const test = makeTestStore();
    seed(test.store, { library: { machine: studio } });
    test.host.findExistingPaths.mockReturnValue(new Promise(() => {}));
    test.host.scanPlugins.mockResolvedValue([found("Flanger", "/scanned/Flanger.vst3")]);
    await test.state().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(test.state().library.history[0]?.machineId).toBe(thisId);
    expect(missingNames(test.state())).toEqual([]);
  });
});
