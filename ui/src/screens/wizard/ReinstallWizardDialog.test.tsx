// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { LibraryPlugin } from "../../library/records";
import { type FakeHost, fakeHost, plugin, scan, seed, storeWithHistory } from "../../store/test_support";
import { Dialogs } from "../Dialogs";
import { DialogStackProvider } from "../dialogs/DialogStack";
import { StoreProvider } from "../use_app";

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true });

const sixSteps = {
  rebuildMethod: "native_access",
  managerName: "Native Access",
  requiresLogin: true,
  requires_ilok: 0,
  steps: ["One", "Two", "Three", "Four", "Five", "Get it from https://example.com/dl."],
  notes: "Read https://example.com/notes, then rescan.",
  downloadUrl: " https://example.com/dl ",
};
const massive = plugin({
  name: "Massive X",
  vendor: "Native Instruments",
  paths: [],
  formats: ["VST3", "AU"],
});

let container: HTMLDivElement;
let root: Root;
let host: FakeHost;

beforeEach(() => {
  host = fakeHost();
  host.getRebuildInstructions.mockResolvedValue(sixSteps);
  host.openUrl.mockResolvedValue(undefined);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function renderWizard(plugins: LibraryPlugin[] = [massive], distributionFamily = "") {
  const test = storeWithHistory([scan("2025-01-01T00:00:00.000Z", plugins)], { host });
  seed(test.store, {
    library: { machine: { name: "New Studio", platform: "Linux", distribution_family: distributionFamily } },
  });
  act(() =>
    root.render(
      <StoreProvider store={test.store}>
        <DialogStackProvider>
          <Dialogs />
        </DialogStackProvider>
      </StoreProvider>,
    ),
  );
  return test;
}

function texts(selector: string): string[] {
  return Array.from(container.querySelectorAll(selector), (element) => element.textContent ?? "");
}

async function click(text: string) {
  const button = Array.from(container.querySelectorAll("button")).find(
    (element) => element.textContent === text,
  );
  if (!button) throw new Error(`no button "${text}"`);
  await act(async () => button.click());
}

describe("the Reinstall Wizard on screen", () => {
  it("shows every step for one plug-in, with links as buttons and the full stop after them", async () => {
    const { store } = renderWizard();
    await act(() => store.getState().wizard.openForPlugin(massive));
    expect(texts(".dialog__subtitle")).toEqual(["Massive X · Native Instruments"]);
    expect(texts(".plan-panel__method-name")).toEqual(["Native Access"]);
    expect(texts(".plan-panel__manager")).toEqual(["Recommended manager: Native Access"]);
    expect(texts(".plan-panel__flags li")).toEqual(["Account login required"]);
    expect(texts(".plan-panel__link .link-button")).toEqual(["https://example.com/dl"]);
    expect(texts(".plan-panel__steps li")).toHaveLength(6);
    const lastStep = container.querySelector(".plan-panel__steps li:last-child");
    expect(Array.from(lastStep?.childNodes ?? [], (node) => [node.nodeName, node.textContent])).toEqual([
      ["SPAN", "Get it from "],
      ["BUTTON", "https://example.com/dl"],
      ["SPAN", "."],
    ]);
    await click("https://example.com/notes");
    expect(host.openUrl).toHaveBeenCalledWith("https://example.com/notes");
    await click("Download");
    expect(host.openUrl).toHaveBeenLastCalledWith(" https://example.com/dl ");
  });

  it("shows the first four steps in all mode, beneath the active plug-in", async () => {
    const { store } = renderWizard();
    act(() => store.getState().wizard.openForMissing());
    expect(texts(".wizard-count__number")).toEqual(["1"]);
    const heading = container.querySelector(".wizard-group__heading");
    expect(heading?.getAttribute("aria-expanded")).toBe("false");
    expect(heading?.textContent).toBe("Native Instruments1 missing⌄");
    await click("Native Instruments1 missing⌄");
    expect(heading?.getAttribute("aria-expanded")).toBe("true");
    expect(texts(".wizard-plugin__formats")).toEqual(["VST3, AU"]);
    await click("Start");
    expect(texts(".plan-panel__steps li")).toEqual(["One", "Two", "Three", "Four"]);
    expect(texts(".wizard-plugin__actions button")).toEqual(["Download", "Verify with Re-scan"]);
    expect(texts(".wizard-plugin__row button")).toEqual(["Collapse"]);
    await click("Collapse");
    expect(container.querySelector(".plan-panel")).toBeNull();
    expect(texts(".wizard-plugin__row button")).toEqual(["Start"]);
  });

  it("shows the error panel with the backend's text and the plug-in's own link", async () => {
    host.getRebuildInstructions.mockRejectedValue("Could not reach Rebuild Assistant: refused");
    const { store } = renderWizard();
    await act(() =>
      store.getState().wizard.openForPlugin({ ...massive, reinstallUrl: "https://ni.example" }),
    );
    expect(texts(".plan-error p")).toEqual([
      "Could not create rebuild plan.",
      "Could not reach Rebuild Assistant: refused",
    ]);
    await click("Download");
    expect(host.openUrl).toHaveBeenCalledWith("https://ni.example");
  });

  it("shows inside itself, as a status, what became of its own actions since it opened", async () => {
    const { store, host: shellHost } = renderWizard();
    act(() => store.getState().window.say("Reinstall info saved locally."));
    await act(() => store.getState().wizard.openForPlugin(massive));
    const outcome = () => container.querySelector(".wizard-outcome");
    expect(outcome()?.getAttribute("role")).toBe("status");
    expect(outcome()?.textContent).toBe("Rebuild plan ready for Massive X.");

    shellHost.openUrl.mockRejectedValue(new Error("no browser"));
    await click("Download");
    expect(outcome()?.textContent).toBe("Could not open plugin website.");

    shellHost.scanPlugins.mockResolvedValue([]);
    await act(() =>
      store.getState().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" }),
    );
    expect(outcome()?.textContent).toBe("Scan complete. 0 plugins found.");
  });

  describe("with packages", () => {
    const packaged = (name: string, vendor: string, packages: string[]) =>
      plugin({ name, vendor, paths: [`/usr/lib/lv2/${name}.lv2`], formats: ["LV2"], packages });
    const plugins = [
      packaged("ZamComp", "Zam Audio", ["zam-plugins"]),
      packaged("ZamEQ2", "Zam Audio", ["zam-plugins"]),
      packaged("Dragonfly Hall", "Michael Willis", ["dragonfly-reverb-lv2", "dragonfly-reverb-vst"]),
      packaged("Odd", "Nobody", ["Bad;rm -rf /"]),
      massive,
    ];

    it("gives one command for every missing plug-in's package, sorted and each once, and copies it", async () => {
      const { store, copyText } = renderWizard(plugins, "debian");
      act(() => store.getState().wizard.openForMissing());
      const command = "sudo apt install dragonfly-reverb-lv2 dragonfly-reverb-vst zam-plugins";
      expect(texts(".wizard-all-packages .plan-panel__method-name")).toEqual(["Package manager"]);
      expect(texts(".wizard-all-packages .package-install__label")).toEqual([
        "Install the 3 packages of the missing plugins with one command:",
      ]);
      expect(texts(".wizard-all-packages .package-install__command")).toEqual([command]);
      await click("Copy");
      expect(copyText).toHaveBeenCalledWith(command);
      expect(store.getState().window.status).toBe("Install command copied.");
    });

    it("shows a plug-in's own command before its plan, and none for a plug-in without a valid package", async () => {
      const { store } = renderWizard(plugins, "debian");
      await act(() => store.getState().wizard.openForPlugin(plugins[2] as LibraryPlugin));
      expect(texts(".plan-panel__method-name")).toEqual(["Package manager", "Native Access"]);
      expect(texts(".package-install__label")).toEqual(["Install its packages with this command:"]);
      expect(texts(".package-install__command")).toEqual([
        "sudo apt install dragonfly-reverb-lv2 dragonfly-reverb-vst",
      ]);
      for (const other of [plugins[3], massive] as LibraryPlugin[]) {
        await act(() => store.getState().wizard.openForPlugin(other));
        expect(container.querySelector(".package-install")).toBeNull();
      }
    });

    it("gives no command where this computer's package manager is not one it knows", async () => {
      const { store } = renderWizard(plugins, "fedora");
      act(() => store.getState().wizard.openForMissing());
      expect(container.querySelector(".package-install")).toBeNull();
      await act(() => store.getState().wizard.openForPlugin(plugins[0] as LibraryPlugin));
      expect(container.querySelector(".package-install")).toBeNull();
    });

    it("says so when the clipboard refuses the command", async () => {
      const { store, copyText, logged } = renderWizard(plugins, "debian");
      copyText.mockRejectedValue(new Error("not allowed"));
      await act(() => store.getState().wizard.openForPlugin(plugins[0] as LibraryPlugin));
      await click("Copy");
      expect(store.getState().window.status).toBe(
        "Could not copy the install command. Select it and copy it by hand.",
      );
      expect(logged).toContainEqual(["Could not copy the install command:", new Error("not allowed")]);
    });
  });
});
