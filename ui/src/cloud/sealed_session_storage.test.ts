import { describe, expect, it } from "vitest";
import { memoryStorage } from "../library/__tests__/memory_storage";
import type { NoteSealer } from "../library/note_protection";
import { sealedSessionStorage } from "./sealed_session_storage";

/** Seals by tagging the text with its key and reversing it; opens only what it sealed under that key. */
function reversingSealer(options: { failSealing?: boolean; failOpening?: boolean } = {}): NoteSealer {
  const reverse = (text: string) => [...text].reverse().join("");
  return {
    seal: async (values) => {
      if (options.failSealing) throw new Error("no credential store");
      return Object.fromEntries(
        Object.entries(values).map(([key, text]) => [key, `sealed:${reverse(`${key}|${text}`)}`]),
      );
    },
    open: async (values) => {
      if (options.failOpening) throw new Error("no credential store");
      return Object.fromEntries(
        Object.entries(values).map(([key, sealed]) => {
          const opened = sealed.startsWith("sealed:") ? reverse(sealed.slice(7)) : "";
          return [key, opened.startsWith(`${key}|`) ? opened.slice(key.length + 1) : null];
        }),
      );
    },
  };
}

const session = JSON.stringify({ access_token: "header.payload.signature", refresh_token: "r3fr3sh" });
const sealedSession = `sealed:${[...`rackward-cloud-session|${session}`].reverse().join("")}`;

describe("the sealed session storage", () => {
  it("keeps no token in the clear and gives the session back", async () => {
    const storage = memoryStorage();
    const sessions = sealedSessionStorage(storage, reversingSealer());
    await sessions.setItem("rackward-cloud-session", session);
    const stored = storage.getItem("rackward-cloud-session") ?? "";
    expect(stored).toMatch(/^sealed:/);
    expect(stored).not.toContain("r3fr3sh");
    expect(stored).toBe(sealedSession);
    expect(await sessions.getItem("rackward-cloud-session")).toBe(session);
    await sessions.removeItem("rackward-cloud-session");
    expect(await sessions.getItem("rackward-cloud-session")).toBeNull();
  });

  it.each([
    ["a session stored in the clear", session, {}],
    ["a session sealed under another key", "sealed:x", {}],
    ["a sealed session while the credential store does not open it", sealedSession, { failOpening: true }],
  ])("reads %s as no session", async (_case, stored, failure) => {
    const storage = memoryStorage({ "rackward-cloud-session": stored });
    expect(
      await sealedSessionStorage(storage, reversingSealer(failure)).getItem("rackward-cloud-session"),
    ).toBeNull();
  });

  it("asks the credential store nothing for a session never kept", async () => {
    let opened = 0;
    const sealer = reversingSealer();
    const counting: NoteSealer = {
      seal: sealer.seal,
      open: async (values) => {
        opened += 1;
        return sealer.open(values);
      },
    };
    expect(
      await sealedSessionStorage(memoryStorage(), counting).getItem("rackward-cloud-session"),
    ).toBeNull();
    expect(opened).toBe(0);
  });

  it("keeps nothing when the session cannot be sealed", async () => {
    const storage = memoryStorage({ "rackward-cloud-session": "sealed:older" });
    await sealedSessionStorage(storage, reversingSealer({ failSealing: true })).setItem(
      "rackward-cloud-session",
      session,
    );
    expect(storage.snapshot()).toEqual({});
  });

  it("writes in the order asked, so an older session never replaces a newer one", async () => {
    const storage = memoryStorage();
    const inner = reversingSealer();
    let first = true;
    const slowFirst: NoteSealer = {
      seal: async (values) => {
        if (first) {
          first = false;
          await new Promise((resolve) => setTimeout(resolve, 30));
        }
        return inner.seal(values);
      },
      open: inner.open,
    };
    const sessions = sealedSessionStorage(storage, slowFirst);
    const older = sessions.setItem("k", "older");
    const newer = sessions.setItem("k", "newer");
    await Promise.all([older, newer]);
    expect(await sessions.getItem("k")).toBe("newer");
  });
});
