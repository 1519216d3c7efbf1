// The cloud port over a backend: without a project, when connecting fails, the session at start and
// its changes, the account operations, the sign-out's time limit and the notes key's stored forms.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WrappedAccountKey } from "../host";
import type { CloudBackend } from "./backend";
import { backendPort, signOutTimeoutMilliseconds } from "./backend_port";
import type { AccountChange, CloudPort } from "./cloud_port";
import { memoryBackend } from "./memory_backend_for_tests";
import { memoryKeyring } from "./memory_keyring_for_tests";

function portOver(connect: () => Promise<CloudBackend | null>) {
  const logged: Array<[string, unknown]> = [];
  const record = (label: string, detail?: unknown) => logged.push([label, detail]);
  const port = backendPort({
    connect,
    sealer: memoryKeyring(),
    logger: { log: record, warn: record, error: record },
    setTimeout,
  });
  return { port, logged };
}

const session = { userId: "user-1", email: "me@example.com" };
const target = { session, isCurrent: () => true };
const deletion = { key: "vendor:a", text: null, baseRevision: null, time: "t" };

/** Every operation of the port, as a call that answers what it came to. */
const everyOperation: Array<[string, (port: CloudPort) => Promise<unknown>]> = [
  ["signUp", (port) => port.signUp("me@example.com", "secret1")],
  ["signIn", (port) => port.signIn("me@example.com", "secret1")],
  ["requestPasswordReset", (port) => port.requestPasswordReset("me@example.com", "https://site/reset")],
  ["updatePassword", (port) => port.updatePassword("secret2")],
  ["openRecoveryLink", (port) => port.openRecoveryLink({ code: "one-time" })],
  ["readNoteKey", (port) => port.readNoteKey()],
];

describe("a port without a cloud project", () => {
  it.each([
    ["names no project", async () => null, []],
    [
      "cannot connect",
      async () => Promise.reject(new Error("no module")),
      [["Cloud connection unavailable:", "no module"]],
    ],
  ])(
    "when the build %s, stays local: account operations fail and syncs count as signed out",
    async (_, connect, logs) => {
      const { port, logged } = portOver(connect as () => Promise<CloudBackend | null>);
      expect(await port.restoreSession()).toEqual({ status: "no-project" });
      for (const [, operation] of everyOperation) {
        await expect(operation(port)).rejects.toThrow("Cloud accounts are not available in this build.");
      }
      await expect(port.forgetSession()).resolves.toBeUndefined();
      await expect(port.signOut()).resolves.toBeUndefined();
      await expect(port.watchAccount(() => undefined)).resolves.toBeUndefined();
      expect(await port.isSignedIn(target)).toBe(false);
      const request = { ...target, source: "signin", scans: [], scanDeletions: [], notes: [] };
      expect(await port.fullSync(request)).toEqual({ status: "signed-out" });
      expect(await port.writeNote(deletion)).toEqual({ status: "signed-out" });
      expect(await port.deleteScan({ ...target, id: "s", baseRevision: null })).toEqual({
        status: "signed-out",
      });
      expect(logged.filter(([label]) => label === "Cloud connection unavailable:").slice(0, 1)).toEqual(logs);
    },
  );
});

describe("a port over a backend", () => {
  it("restores the session kept from an earlier run, and says whether there was one", async () => {
    const backend = memoryBackend();
    const { port, logged } = portOver(async () => backend);
    expect(await port.restoreSession()).toEqual({ status: "restored", session: null });
    backend.holdSession(backend.addAccount("me@example.com", "secret1"));
    expect(await port.restoreSession()).toEqual({ status: "restored", session: backend.heldSession() });
    expect(logged).toEqual([
      ["Supabase session restored:", { found: false }],
      ["Supabase session restored:", { found: true }],
    ]);
    backend.beforeCall = () => {
      throw new Error("storage locked");
    };
    expect(await port.restoreSession()).toEqual({ status: "failed" });
    expect(logged).toContainEqual(["Supabase session check failed:", "storage locked"]);
  });

  it("passes every change of the session on, and the account operations through", async () => {
    const backend = memoryBackend();
    const { port } = portOver(async () => backend);
    const changes: AccountChange[] = [];
    await port.watchAccount((change) => changes.push(change));
    const made = await port.signUp("me@example.com", "secret1");
    expect(made).toEqual({ userId: "user-1", email: "me@example.com" });
    await port.signOut();
    expect(await port.signIn("me@example.com", "secret1")).toEqual(made);
    await expect(port.signIn("me@example.com", "wrong")).rejects.toThrow("Invalid login credentials");
    backend.holdSession(made, { kind: "password-recovery", session: made });
    await port.requestPasswordReset("me@example.com", "https://site/reset");
    await port.updatePassword("secret2");
    expect(changes).toEqual([
      { kind: "signed-in", session: made },
      { kind: "signed-out" },
      { kind: "signed-in", session: made },
      { kind: "password-recovery", session: made },
    ]);
    expect(backend.calls).toEqual([
      "signUp",
      "signOut",
      "signIn",
      "signIn",
      "requestPasswordReset",
      "updatePassword",
    ]);
  });

  it("checks that the window and the backend hold the same user", async () => {
    const backend = memoryBackend();
    const { port } = portOver(async () => backend);
    expect(await port.isSignedIn(target)).toBe(false);
    backend.holdSession(session);
    expect(await port.isSignedIn(target)).toBe(true);
    expect(await port.isSignedIn({ session, isCurrent: () => false })).toBe(false);
    expect(await port.isSignedIn({ session: { userId: "", email: "" }, isCurrent: () => true })).toBe(false);
    backend.holdSession({ userId: "user-2", email: "other@example.com" });
    expect(await port.isSignedIn(target)).toBe(false);
    backend.holdSession({ userId: "", email: "" });
    expect(await port.isSignedIn({ session: { userId: "", email: "" }, isCurrent: () => true })).toBe(false);
    backend.holdSession(session);
    backend.beforeCall = () => {
      throw new Error("storage locked");
    };
    expect(await port.isSignedIn(target)).toBe(false);
  });
});

describe("the sign-out", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("gives up after 5 seconds without an answer, and not before", async () => {
    const backend = memoryBackend();
    backend.beforeCall = () => new Promise(() => undefined);
    const { port } = portOver(async () => backend);
    let outcome = "";
    const signingOut = port.signOut().then(
      () => {
        outcome = "done";
      },
      (error: Error) => {
        outcome = error.message;
      },
    );
    await vi.advanceTimersByTimeAsync(signOutTimeoutMilliseconds - 1);
    expect(outcome).toBe("");
    await vi.advanceTimersByTimeAsync(1);
    await signingOut;
    expect(outcome).toBe("Sign out timed out.");
    expect(signOutTimeoutMilliseconds).toBe(5000);
  });

  it("passes the backend's own failure on", async () => {
    const backend = memoryBackend();
    backend.beforeCall = () => {
      throw new Error("network down");
    };
    await expect(portOver(async () => backend).port.signOut()).rejects.toThrow("network down");
  });
});

describe("the notes key through the port", () => {
  const wrapped = (kind: WrappedAccountKey["kind"], nonce: string): WrappedAccountKey => ({
    version: 1,
    algorithm: "argon2id13-xchacha20poly1305",
    kind,
    salt: "salt",
    opslimit: 2,
    memlimit: 67108864,
    nonce,
    ciphertext: "sealed",
  });
  const byPassword = wrapped("password", "n1");
  const byCode = wrapped("recovery-code", "n2");
  const byNewPassword = wrapped("password", "n3");

  function signedInPort() {
    const backend = memoryBackend();
    backend.holdSession(backend.addAccount("me@example.com", "secret1"));
    return { backend, port: portOver(async () => backend).port };
  }

  it("keeps the wrapped forms as their JSON text, and replaces only the forms it is given", async () => {
    const { backend, port } = signedInPort();
    expect(await port.readNoteKey()).toBeNull();
    expect(await port.storeNoteKey({ passwordWrapped: byPassword, recoveryWrapped: byCode })).toBe("stored");
    expect(backend.noteKeys.get("user-1")).toEqual({
      password_wrapped: JSON.stringify(byPassword),
      recovery_wrapped: JSON.stringify(byCode),
      revision: 1,
    });
    expect(await port.storeNoteKey({ passwordWrapped: byNewPassword, recoveryWrapped: null })).toBe("exists");
    expect(await port.readNoteKey()).toEqual({
      passwordWrapped: byPassword,
      recoveryWrapped: byCode,
      revision: 1,
    });

    expect(await port.replaceNoteKey("user-1", 1, { passwordWrapped: byNewPassword })).toBe(true);
    expect(await port.readNoteKey()).toEqual({
      passwordWrapped: byNewPassword,
      recoveryWrapped: byCode,
      revision: 2,
    });
    expect(await port.replaceNoteKey("user-1", 1, { recoveryWrapped: null })).toBe(false);
    expect(await port.replaceNoteKey("user-1", 2, { recoveryWrapped: null })).toBe(true);
    expect(backend.noteKeys.get("user-1")).toMatchObject({ recovery_wrapped: null, revision: 3 });
    expect(await port.readNoteKey()).toEqual({
      passwordWrapped: byNewPassword,
      recoveryWrapped: null,
      revision: 3,
    });

    const { backend: fresh, port: freshPort } = signedInPort();
    expect(await freshPort.storeNoteKey({ passwordWrapped: byPassword, recoveryWrapped: null })).toBe(
      "stored",
    );
    expect(fresh.noteKeys.get("user-1")?.recovery_wrapped).toBeNull();
  });

  it.each([
    ["a password form that is not JSON", "{", null],
    ["a password form that is no object", "[1]", null],
    ["a password form of another version", JSON.stringify({ ...byPassword, version: 2 }), null],
    [
      "a recovery form of another version",
      JSON.stringify(byPassword),
      JSON.stringify({ ...byCode, version: 0 }),
    ],
    ["a recovery form that is not JSON", JSON.stringify(byPassword), "sealed"],
  ])("refuses %s with the text that says so", async (_, password, recovery) => {
    const { backend, port } = signedInPort();
    backend.noteKeys.set("user-1", { password_wrapped: password, recovery_wrapped: recovery, revision: 1 });
    await expect(port.readNoteKey()).rejects.toMatchObject({
      message: "The notes key kept in the cloud cannot be used: its form is not one this version reads.",
    });
  });
});
