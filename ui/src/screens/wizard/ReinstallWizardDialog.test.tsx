// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, fakeHost, plugin, scan, storeWithHistory } from "../../store/test_support";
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

function renderWizard() {
  const test = storeWithHistory([scan("2025-01-01T00:00:00.000Z", [massive])], { host });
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
});
