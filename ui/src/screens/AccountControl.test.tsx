// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { expect, it } from "vitest";
import { makeTestStore, seed, signedInAs } from "../store/test_support";
import { AccountControl } from "./AccountControl";
import { StoreProvider } from "./use_app";

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true });

it("hands the focus from Sign out to Sign In, never to the page, and keeps Sign out focusable while busy", async () => {
  const { store } = makeTestStore();
  seed(store, { account: signedInAs({ userId: "user-1", email: "me@example.com" }) });
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  act(() =>
    root.render(
      <StoreProvider store={store}>
        <AccountControl />
      </StoreProvider>,
    ),
  );
  const buttons = [...container.querySelectorAll("button")];
  // The notes key is held here, so a new recovery code can be made.
  expect(buttons.map((button) => button.textContent)).toEqual(["New recovery code", "Sign out"]);
  const signOut = buttons[1] as HTMLButtonElement;
  signOut.focus();
  act(() => seed(store, { account: { busy: true } }));
  expect(document.activeElement).toBe(signOut);
  act(() => seed(store, { account: { busy: false } }));
  await act(async () => signOut.click());
  expect(store.getState().account.session).toBeNull();
  expect(document.activeElement?.textContent).toBe("Sign In");
  act(() => root.unmount());
  container.remove();
});
