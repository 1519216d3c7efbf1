// @vitest-environment jsdom
import { act, type ReactNode, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";
import { DialogStackProvider } from "./DialogStack";

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true });

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function render(children: ReactNode) {
  act(() => root.render(<DialogStackProvider>{children}</DialogStackProvider>));
}

function renderDialog(onCancel?: () => void) {
  render(
    <Dialog labelledBy="heading" onCancel={onCancel}>
      <h2 id="heading">Heading</h2>
      <button type="button" data-autofocus>
        Inside
      </button>
    </Dialog>,
  );
  const backdrop = container.querySelector(".dialog-backdrop") as HTMLElement;
  const inside = container.querySelector("button") as HTMLButtonElement;
  return { backdrop, inside };
}

function press(element: HTMLElement, endOn: HTMLElement = element) {
  act(() => {
    element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    endOn.dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });
}

function pressEscape(on: Element = document.activeElement ?? document.body) {
  act(() => {
    on.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(container.querySelectorAll("button")).find(
    (element) => element.textContent === text,
  );
  if (!found) throw new Error(`no button "${text}"`);
  return found;
}

describe("a dialog", () => {
  it("cancels on a backdrop click and on Escape, never on a click inside", () => {
    const onCancel = vi.fn();
    const { backdrop, inside } = renderDialog(onCancel);
    expect(document.activeElement).toBe(inside);
    press(inside);
    expect(onCancel).not.toHaveBeenCalled();
    press(backdrop);
    expect(onCancel).toHaveBeenCalledTimes(1);
    pressEscape(inside);
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it("does not cancel when a press starts inside and ends on the backdrop", () => {
    const onCancel = vi.fn();
    const { backdrop, inside } = renderDialog(onCancel);
    act(() => inside.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    act(() => backdrop.dispatchEvent(new MouseEvent("click", { bubbles: true })));
    expect(onCancel).not.toHaveBeenCalled();
  });
});

/** A page with a button that opens a wizard-like dialog, which opens a second dialog on top. */
function StackedDialogs({ removeOpener = false }: { removeOpener?: boolean }) {
  const [lower, setLower] = useState(false);
  const [upper, setUpper] = useState(false);
  const [openerGone, setOpenerGone] = useState(false);
  return (
    <>
      <div className="page" inert={lower || upper}>
        <button type="button">Before</button>
        {!openerGone && (
          <button type="button" onClick={() => setLower(true)}>
            Open lower
          </button>
        )}
        <button type="button">After</button>
      </div>
      {lower && (
        <Dialog
          labelledBy="lower"
          onCancel={() => {
            setLower(false);
            if (removeOpener) setOpenerGone(true);
          }}
        >
          <h2 id="lower">Lower</h2>
          <button type="button" onClick={() => setUpper(true)}>
            Open upper
          </button>
        </Dialog>
      )}
      {upper && (
        <Dialog labelledBy="upper" onCancel={() => setUpper(false)}>
          <h2 id="upper">Upper</h2>
          <button type="button" data-autofocus>
            Upper action
          </button>
        </Dialog>
      )}
    </>
  );
}

describe("stacked dialogs", () => {
  function openBoth() {
    const opener = button("Open lower");
    opener.focus();
    act(() => opener.click());
    const lowerButton = button("Open upper");
    lowerButton.focus();
    act(() => lowerButton.click());
    const [lower, upper] = Array.from(container.querySelectorAll<HTMLElement>(".dialog-backdrop"));
    if (!lower || !upper) throw new Error("two dialogs expected");
    return { opener, lowerButton, lower, upper };
  }

  it("puts the dialog opened last on top, makes the one below inert and gives Escape to the top one", () => {
    render(<StackedDialogs />);
    const { opener, lowerButton, lower, upper } = openBoth();
    expect(Number(upper.style.zIndex)).toBeGreaterThan(Number(lower.style.zIndex));
    expect(lower.hasAttribute("inert")).toBe(true);
    expect(upper.hasAttribute("inert")).toBe(false);
    expect(document.activeElement).toBe(button("Upper action"));

    pressEscape();
    expect(container.querySelectorAll(".dialog-backdrop")).toHaveLength(1);
    expect(container.textContent).toContain("Lower");
    expect(document.activeElement).toBe(lowerButton);

    pressEscape();
    expect(container.querySelectorAll(".dialog-backdrop")).toHaveLength(0);
    expect(document.activeElement).toBe(opener);
  });

  it("keeps the progress layer above a standard dialog opened after it", () => {
    render(
      <>
        <Dialog layer="progress" labelledBy="progress">
          <h2 id="progress">Progress</h2>
        </Dialog>
        <Dialog labelledBy="standard" onCancel={() => {}}>
          <h2 id="standard">Standard</h2>
        </Dialog>
      </>,
    );
    const [progress, standard] = Array.from(container.querySelectorAll<HTMLElement>(".dialog-backdrop"));
    expect(Number(progress?.style.zIndex)).toBeGreaterThan(Number(standard?.style.zIndex));
    expect(standard?.hasAttribute("inert")).toBe(true);
  });

  it("moves the focus to a neighbour when the button that opened the dialog is gone", () => {
    render(<StackedDialogs removeOpener />);
    const opener = button("Open lower");
    opener.focus();
    act(() => opener.click());
    pressEscape();
    expect(document.activeElement).toBe(button("After"));
  });
});
