// The page's subscription to the rackward: links the window hands it.
import { afterEach, describe, expect, test, vi } from "vitest";
import { type NativeHost, onOpenedLink } from "./host";
import type { OpenedLink } from "./library/opened_link";

/** A window whose shell delivers the given event details to the page's subscriptions. */
function windowDelivering(): { deliver: (detail: unknown) => void; ended: () => boolean } {
  let heard: ((detail: unknown) => void) | null = null;
  let ended = false;
  const host = {
    subscribe: (type: string, listener: (detail: unknown) => void) => {
      expect(type).toBe("openedLink");
      heard = listener;
      return () => {
        ended = true;
      };
    },
  } as unknown as NativeHost;
  vi.stubGlobal("window", { rackwardHost: host });
  return { deliver: (detail) => heard?.(detail), ended: () => ended };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("onOpenedLink", () => {
  test("hands on each link of a form the window sends and nothing else", () => {
    const shell = windowDelivering();
    const links: OpenedLink[] = [];
    const stop = onOpenedLink((link) => links.push(link));
    const sent: OpenedLink[] = [
      { action: "reset-password", code: "0b6d2f7e" },
      {
        action: "reset-password",
        session: { access_token: "a.b.c", refresh_token: "r", token_type: "bearer", expires_in: 3600 },
      },
      { action: "reset-password", failure: { error: "access_denied", code: "otp_expired", description: "" } },
    ];
    const malformed = [
      null,
      "rackward://reset-password?code=1",
      { action: "sign-in", code: "1" },
      { action: "reset-password" },
      { action: "reset-password", session: { access_token: "a.b.c" } },
      { action: "reset-password", failure: { error: 1 } },
    ];
    for (const detail of [...sent, ...malformed]) shell.deliver(detail);
    expect(links).toEqual(sent);
    stop();
    expect(shell.ended()).toBe(true);
  });

  test("outside the window it hears nothing and can still be ended", () => {
    vi.stubGlobal("window", {});
    const stop = onOpenedLink(() => {
      throw new Error("no link can come");
    });
    expect(() => stop()).not.toThrow();
  });
});
