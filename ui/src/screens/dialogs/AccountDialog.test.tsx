// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AccountMode } from "../../store/account/state";
import { makeTestStore, seed } from "../../store/test_support";
import { StoreProvider, useApp } from "../use_app";
import { AccountDialog } from "./AccountDialog";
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

/** The dialog as the window draws it: with the dialog state as it is now. */
function LiveAccountDialog() {
  const dialog = useApp((state) => state.account.dialog);
  return <AccountDialog dialog={dialog} />;
}

function renderIn(mode: AccountMode) {
  const { store } = makeTestStore();
  store.getState().account.openDialog(mode, "leave-wizard");
  act(() =>
    root.render(
      <StoreProvider store={store}>
        <DialogStackProvider>
          <LiveAccountDialog />
        </DialogStackProvider>
      </StoreProvider>,
    ),
  );
  return store;
}

/** The dialog as a reader meets it: texts of headings, fields and buttons, in order. */
function describeDialog() {
  const fields = [...container.querySelectorAll("input")].map((input) =>
    [input.type, input.placeholder, input.autocomplete, input.closest("label")?.textContent ?? ""].join("|"),
  );
  const buttons = [...container.querySelectorAll("button")].map((button) => button.textContent);
  return {
    heading: container.querySelector("h2")?.textContent,
    intro: container.querySelector(".dialog__text")?.textContent,
    fields,
    buttons,
    switchLine: container.querySelector(".account-dialog__switch")?.textContent,
  };
}

describe("the account dialog", () => {
  it.each([
    [
      "signin",
      {
        heading: "Sign in to Rackward",
        intro: "Access cloud-synced scans and notes across your devices.",
        fields: [
          "email|you@example.com|email|Email",
          "password|Minimum 6 characters|current-password|Password",
        ],
        buttons: ["Forgot password?", "Sign In", "Create Account"],
        switchLine: "Don't have an account yet? Create Account",
      },
    ],
    [
      "signup",
      {
        heading: "Create your Rackward account",
        intro: "Access cloud-synced scans and notes across your devices.",
        fields: [
          "email|you@example.com|email|Email",
          "password|Minimum 6 characters|new-password|Password",
          "checkbox|||",
        ],
        buttons: ["Terms & Conditions", "Privacy Policy", "Create Account", "Sign In Instead"],
        switchLine: "Already have an account? Sign In Instead",
      },
    ],
    [
      "forgot",
      {
        heading: "Reset your password",
        intro: "Enter your email and we'll send you a password reset link.",
        fields: ["email|you@example.com|email|Email"],
        buttons: ["Send Reset Link", "Back to Sign In"],
        switchLine: "Remembered your password? Back to Sign In",
      },
    ],
    [
      "reset",
      {
        heading: "Set a new password",
        intro: "Enter a new password to finish recovering your account.",
        fields: ["password|Minimum 6 characters|new-password|New password"],
        buttons: ["Update Password", "Back to Sign In"],
        switchLine: "Remembered your password? Back to Sign In",
      },
    ],
  ] as const)("shows every text and field of %s mode", (mode, expected) => {
    renderIn(mode);
    expect(describeDialog()).toEqual(expected);
    expect(container.textContent).toContain(
      "Your current local scans stay on this machine until cloud sync is enabled.",
    );
    expect(container.querySelector("img")?.alt).toBe("Rackward");
  });

  it("words the terms box with its two links and a full stop, and names the box by that sentence", () => {
    renderIn("signup");
    const sentence = "I have read and agree to the Terms & Conditions and Privacy Policy.";
    expect(container.querySelector(".account-terms")?.textContent).toBe(sentence);
    const box = container.querySelector("input[type=checkbox]");
    expect(document.getElementById(box?.getAttribute("aria-labelledby") ?? "")?.textContent).toBe(sentence);
  });

  it("reads Working... and refuses a second submit while busy, keeping the focus on the button", async () => {
    const store = renderIn("signin");
    const submit = container.querySelector("button[type=submit]") as HTMLButtonElement;
    submit.focus();
    act(() => seed(store, { account: { busy: true } }));
    expect(submit.textContent).toBe("Working...");
    expect(submit.getAttribute("aria-disabled")).toBe("true");
    expect(document.activeElement).toBe(submit);
    act(() => submit.click());
    expect(store.getState().account.dialog.message).toBe("");
  });

  it("moves the focus to the e-mail field when Forgot password? takes itself away", () => {
    const store = renderIn("signin");
    const forgot = [...container.querySelectorAll("button")].find(
      (button) => button.textContent === "Forgot password?",
    );
    forgot?.focus();
    act(() => forgot?.click());
    expect(store.getState().account.dialog.mode).toBe("forgot");
    expect(document.activeElement).toBe(container.querySelector("input[type=email]"));
  });
});
