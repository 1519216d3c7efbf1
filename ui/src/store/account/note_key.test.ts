import { describe, expect, it } from "vitest";
import type { MemoryBackend } from "../../cloud/memory_backend_for_tests";
import { memoryBackend } from "../../cloud/memory_backend_for_tests";
import {
  type MemoryKeyring,
  memoryKeyring,
  wrongRecoveryCodeText,
} from "../../cloud/memory_keyring_for_tests";
import { emptyNote, normalizeNote } from "../../library/notes";
import { cloudOver, makeTestStore, seed, type TestStore } from "../test_support";

const password = "studio-secret";
const licence = { ...emptyNote(), authMethod: "license_key", licenseKey: "ACME-1234" };

/** One computer: a window over the shared backend, with its own account keys. */
function computer(backend: MemoryBackend, keyring: MemoryKeyring = memoryKeyring()) {
  const test = makeTestStore({ cloud: cloudOver(backend), keyring });
  return { ...test, keyring };
}

async function signIn(
  test: TestStore,
  mode: "signin" | "signup",
  email = "me@example.com",
  secret = password,
) {
  test.state().account.openDialog(mode, "leave-wizard");
  test.state().account.edit({ email, password: secret, termsAccepted: true });
  await test.state().account.submit();
  await test.state().account.whenCloudIdle();
}

async function saveNote(test: TestStore, note: object) {
  test.state().notes.openDialog("vendor", "vendor:acme", "Acme");
  test.state().notes.edit(note);
  await test.state().notes.save();
}

/** A first computer that made an account and saved a licence key, synced. */
async function firstComputer(backend: MemoryBackend) {
  const first = computer(backend);
  await signIn(first, "signup");
  const { recoveryCode } = first.state().account.noteKeyDialog;
  await first.state().account.submitNoteKey();
  await saveNote(first, licence);
  expect(first.state().window.status).toBe("Reinstall info saved and synced.");
  return { first, recoveryCode };
}

/** The password reset through the mail link, as the backend sees it. */
async function resetPassword(backend: MemoryBackend, newPassword: string) {
  await backend.signIn("me@example.com", password);
  await backend.updatePassword(newPassword);
}

describe("the account's notes key", () => {
  it("is made at sign-up, its recovery code shown once, and nothing reaches the cloud in the clear", async () => {
    const backend = memoryBackend();
    const first = computer(backend);
    await signIn(first, "signup");
    const dialog = first.state().account.noteKeyDialog;
    expect(dialog).toMatchObject({ open: true, mode: "recovery-code" });
    expect(dialog.recoveryCode).not.toBe("");
    const row = backend.noteKeys.get("user-1");
    expect(
      [row?.password_wrapped, row?.recovery_wrapped].map((text) => JSON.parse(text ?? "{}").kind),
    ).toEqual(["password", "recovery-code"]);
    await first.state().account.submitNoteKey();
    expect(first.state().account.noteKeyDialog).toMatchObject({ open: false, recoveryCode: "" });

    await saveNote(first, licence);
    expect(backend.notes).toHaveLength(1);
    expect(backend.notes[0]?.note).toMatch(/^rkc1:/);
    expect(JSON.stringify(backend.notes)).not.toContain("ACME-1234");
  });

  it("is unwrapped with the password on a second computer, which then reads the licence key", async () => {
    const backend = memoryBackend();
    await firstComputer(backend);
    const second = computer(backend);
    await signIn(second, "signin");
    expect(second.state().account.noteKey.status).toBe("ready");
    expect(second.state().account.noteKeyDialog.open).toBe(false);
    expect(normalizeNote(second.state().notes.notes["vendor:acme"]).licenseKey).toBe("ACME-1234");
    expect(second.keyring.calls).not.toContain("create");
  });

  it("takes the key another computer made first when both sign in at once", async () => {
    const backend = memoryBackend();
    backend.addAccount("me@example.com", password);
    const other = memoryKeyring();
    const made = await other.create("user-1", password);
    backend.beforeCall = (operation) => {
      // The other computer stores its key between this one's look and its own store.
      if (operation === "insertNoteKey" && !backend.noteKeys.has("user-1"))
        backend.noteKeys.set("user-1", {
          password_wrapped: JSON.stringify(made.passwordWrappedKey),
          recovery_wrapped: JSON.stringify(made.recoveryWrappedKey),
          revision: 1,
        });
    };
    const late = computer(backend);
    await signIn(late, "signin");
    expect(late.state().account.noteKey.status).toBe("ready");
    expect(late.state().account.noteKeyDialog.open).toBe(false);
    expect(late.keyring.keys.get("user-1")).toBe(other.keys.get("user-1"));
  });

  it("is wrapped anew under a reset password by a computer that still holds it", async () => {
    const backend = memoryBackend();
    const { first } = await firstComputer(backend);
    await resetPassword(backend, "new-secret");
    const before = backend.noteKeys.get("user-1")?.password_wrapped;
    await signIn(first, "signin", "me@example.com", "new-secret");
    expect(first.state().account.noteKey.status).toBe("ready");
    expect(backend.noteKeys.get("user-1")?.password_wrapped).not.toBe(before);

    const third = computer(backend);
    await signIn(third, "signin", "me@example.com", "new-secret");
    expect(normalizeNote(third.state().notes.notes["vendor:acme"]).licenseKey).toBe("ACME-1234");
  });

  it("after a reset, asks a computer without it for the recovery code, and the right code unlocks it", async () => {
    const backend = memoryBackend();
    const { recoveryCode } = await firstComputer(backend);
    await resetPassword(backend, "new-secret");
    const fresh = computer(backend);
    await signIn(fresh, "signin", "me@example.com", "new-secret");
    expect(fresh.state().account.noteKey.status).toBe("locked");
    expect(fresh.state().account.noteKeyDialog).toMatchObject({ open: true, mode: "recover" });
    expect(fresh.state().notes.notes).toEqual({});
    expect(backend.notes).toHaveLength(1);

    const attempts: Array<[string, string]> = [
      ["WRONG-CODE", wrongRecoveryCodeText],
      [recoveryCode, "Cloud notes unlocked on this computer."],
    ];
    for (const [code, said] of attempts) {
      fresh.state().account.editNoteKey({ code, password: "new-secret" });
      await fresh.state().account.submitNoteKey();
      await fresh.state().account.whenCloudIdle();
      expect(fresh.state().account.noteKeyDialog.message || fresh.state().window.status).toBe(said);
    }
    expect(fresh.state().account.noteKeyDialog.open).toBe(false);
    expect(normalizeNote(fresh.state().notes.notes["vendor:acme"]).licenseKey).toBe("ACME-1234");
    // The key is wrapped under the new password again: the next computer needs no code.
    const next = computer(backend);
    await signIn(next, "signin", "me@example.com", "new-secret");
    expect(next.state().account.noteKey.status).toBe("ready");
  });

  it("is wrapped under a new recovery code only with the password, and then the old code no longer opens it", async () => {
    const backend = memoryBackend();
    const { first, recoveryCode: oldCode } = await firstComputer(backend);
    const before = backend.noteKeys.get("user-1")?.recovery_wrapped;
    first.state().account.openNoteKeyDialog("new-code");
    first.state().account.editNoteKey({ password: "not-it" });
    await first.state().account.submitNoteKey();
    expect(first.state().account.noteKeyDialog).toMatchObject({
      open: true,
      mode: "new-code",
      message: "Invalid login credentials",
    });
    expect(backend.noteKeys.get("user-1")?.recovery_wrapped).toBe(before);

    first.state().account.editNoteKey({ password });
    await first.state().account.submitNoteKey();
    const shown = first.state().account.noteKeyDialog;
    expect(shown).toMatchObject({ open: true, mode: "recovery-code", busy: false, message: "" });
    expect(shown.recoveryCode).not.toBe(oldCode);
    expect(backend.noteKeys.get("user-1")?.recovery_wrapped).not.toBe(before);
    await first.state().account.submitNoteKey();
    expect(first.state().account.noteKeyDialog.open).toBe(false);

    await resetPassword(backend, "new-secret");
    const fresh = computer(backend);
    await signIn(fresh, "signin", "me@example.com", "new-secret");
    const attempts: Array<[string, string]> = [
      [oldCode, wrongRecoveryCodeText],
      [shown.recoveryCode, "Cloud notes unlocked on this computer."],
    ];
    for (const [code, said] of attempts) {
      fresh.state().account.editNoteKey({ code, password: "new-secret" });
      await fresh.state().account.submitNoteKey();
      await fresh.state().account.whenCloudIdle();
      expect(fresh.state().account.noteKeyDialog.message || fresh.state().window.status).toBe(said);
    }
    expect(normalizeNote(fresh.state().notes.notes["vendor:acme"]).licenseKey).toBe("ACME-1234");
  });

  it("keeps the notes here, and says so, for a restored session on a computer without the key", async () => {
    const backend = memoryBackend();
    await firstComputer(backend);
    const restored = computer(backend);
    seed(restored.store, {
      notes: { notes: { "vendor:other": licence }, noteUpdatedAt: { "vendor:other": "t" } },
    });
    await restored.state().account.watch();
    restored.state().account.requestFullSync("auth-state-change");
    await restored.state().account.whenCloudIdle();
    expect(restored.state().account.noteKey.status).toBe("locked");
    expect(restored.state().account.syncStatus).toMatch(
      /^Synced .+\. Reinstall notes stay on this computer until you unlock your cloud notes with your password\.$/,
    );
    expect(backend.notes.map((row) => row.note_key)).toEqual(["vendor:acme"]);

    restored.state().account.openNoteKeyDialog("unlock");
    restored.state().account.editNoteKey({ password: "not-it" });
    await restored.state().account.submitNoteKey();
    expect(restored.state().account.noteKeyDialog.message).toBe("Invalid login credentials");
    restored.state().account.editNoteKey({ password });
    await restored.state().account.submitNoteKey();
    await restored.state().account.whenCloudIdle();
    expect(restored.state().account.noteKey.status).toBe("ready");
    expect(backend.notes.map((row) => row.note_key).sort()).toEqual(["vendor:acme", "vendor:other"]);
  });

  it("leaves nothing behind when the user signs out while the key is being unlocked", async () => {
    const backend = memoryBackend();
    await firstComputer(backend);
    await resetPassword(backend, "new-secret");
    const fresh = computer(backend);
    backend.beforeCall = async (operation) => {
      if (operation === "readNoteKey") await fresh.state().account.signOut();
    };
    await signIn(fresh, "signin", "me@example.com", "new-secret");
    const { account } = fresh.state();
    expect(account.session).toBeNull();
    expect(account.noteKey.status).toBe("unknown");
    expect(account.noteKeyDialog.open).toBe(false);
  });

  it("takes a wrapping another unlock stored first, when it opens with the same password", async () => {
    const backend = memoryBackend();
    const { first } = await firstComputer(backend);
    await resetPassword(backend, "new-secret");
    let raced = false;
    backend.beforeCall = async (operation) => {
      // Between this unlock's look and its replacement, an earlier one wraps the key anew.
      if (operation !== "updateNoteKey" || raced) return;
      raced = true;
      const held = backend.noteKeys.get("user-1");
      const wrapped = await first.keyring.rewrap("user-1", "new-secret");
      if (held)
        backend.noteKeys.set("user-1", {
          ...held,
          password_wrapped: JSON.stringify(wrapped),
          revision: held.revision + 1,
        });
    };
    await signIn(first, "signin", "me@example.com", "new-secret");
    expect(first.state().account.noteKey.status).toBe("ready");
    expect(first.state().account.noteKeyDialog.open).toBe(false);
  });
});
