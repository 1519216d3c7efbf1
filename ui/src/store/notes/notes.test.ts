import { describe, expect, it } from "vitest";
import type { NoteSealer } from "../../library/note_protection";
import { cloudOver, makeTestStore, seed, signedInBackend, testTime } from "../test_support";

/** A store signed in to a backend that takes the note writes, or refuses them as offline. */
function signedInStore(reached: boolean) {
  const backend = signedInBackend();
  if (!reached) {
    backend.beforeCall = (operation) => {
      if (operation === "upsertNotes") throw new Error("offline");
    };
  }
  const test = makeTestStore({ cloud: cloudOver(backend) });
  seed(test.store, { account: { session: backend.heldSession() } });
  return test;
}

describe("the notes dialog", () => {
  it("opens a legacy text under Additional Notes with the password hidden", () => {
    const { store } = makeTestStore();
    seed(store, { notes: { notes: { "vendor:acme": "serial in email" } } });
    store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    const dialog = store.getState().notes.dialog;
    expect(dialog?.working.notes).toBe("serial in email");
    expect(dialog?.working.authMethod).toBe("none");
    expect(dialog?.passwordShown).toBe(false);
    expect(dialog?.title).toBe("Acme");
  });

  it("keeps other methods' fields when the method changes, and saves them with the note", async () => {
    const { store, database } = makeTestStore();
    store.getState().notes.openDialog("plugin", "plugin:acme:echo", "Echo");
    store.getState().notes.edit({ authMethod: "license_key", licenseKey: "KEY-1" });
    store.getState().notes.edit({ authMethod: "ilok", ilokUser: "me" });
    await store.getState().notes.save();
    expect(store.getState().notes.notes["plugin:acme:echo"]).toMatchObject({
      authMethod: "ilok",
      licenseKey: "KEY-1",
      ilokUser: "me",
    });
    expect(store.getState().notes.noteUpdatedAt["plugin:acme:echo"]).toBe(testTime);
    expect(store.getState().notes.dialog).toBeNull();
    expect(store.getState().window.status).toBe("Reinstall info saved locally.");
    expect(store.getState().account.syncStatus).toBe("Sign in to sync notes to the cloud.");
    expect(database.contents().notes["plugin:acme:echo"]).toMatchObject({ licenseKey: "KEY-1" });
  });

  it.each([
    [true, "Reinstall info saved and synced.", "Reinstall info deleted and synced."],
    [false, "Reinstall info saved locally.", "Reinstall info deleted locally."],
  ])("reports whether the cloud was reached (%s)", async (reached, saved, deleted) => {
    const { store } = signedInStore(reached);
    store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    store.getState().notes.edit({ notes: "hello" });
    await store.getState().notes.save();
    expect(store.getState().window.status).toBe(saved);
    store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    await store.getState().notes.remove();
    expect(store.getState().window.status).toBe(deleted);
    expect(store.getState().notes.notes).toEqual({});
    expect(store.getState().notes.noteUpdatedAt["vendor:acme"]).toBe(testTime);
  });

  it("removes the note when it is saved without content", async () => {
    const { store } = makeTestStore();
    seed(store, { notes: { notes: { "vendor:acme": { authMethod: "ilok", ilokUser: "me" } } } });
    store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    store.getState().notes.edit({ authMethod: "none", ilokUser: "  " });
    await store.getState().notes.save();
    expect(store.getState().notes.notes).toEqual({});
    expect(store.getState().window.status).toBe("Reinstall info saved locally.");
  });

  it("cancel closes without storing", () => {
    const { store, host } = makeTestStore();
    store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    store.getState().notes.edit({ notes: "draft" });
    store.getState().notes.togglePassword();
    store.getState().notes.cancel();
    expect(store.getState().notes.dialog).toBeNull();
    expect(host.changeNotes).not.toHaveBeenCalled();
  });
});

/** Seals by reversing the text behind the mark; a value that does not end with its note key fails. */
const reversingSealer: NoteSealer = {
  seal: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, text]) => [key, `rk1:${[...`${text}|${key}`].reverse().join("")}`]),
    ),
  open: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, sealed]) => {
        const text = [...sealed.slice(4)].reverse().join("");
        return [key, text.endsWith(`|${key}`) ? text.slice(0, -key.length - 1) : null];
      }),
    ),
};

describe("notes in the local data", () => {
  it("are stored sealed, read back at the next start, and an entry that cannot be opened is logged by its key only", async () => {
    const first = makeTestStore({ noteSealer: reversingSealer });
    first.store.getState().notes.openDialog("vendor", "vendor:fabfilter", "FabFilter");
    first.store.getState().notes.edit({ authMethod: "license_key", licenseKey: "FF-1234-5678" });
    await first.store.getState().notes.save();
    expect(first.store.getState().window.status).toBe("Reinstall info saved locally.");
    const { notes, noteUpdatedAt } = first.database.contents();
    expect(JSON.stringify(notes)).not.toContain("1234");

    const stored = { notes: { ...notes, "vendor:broken": "rk1:secret words" }, noteUpdatedAt };
    const second = makeTestStore({ stored, noteSealer: reversingSealer });
    await second.store.getState().window.startUp();
    expect(Object.keys(second.store.getState().notes.notes)).toEqual(["vendor:fabfilter"]);
    expect(second.store.getState().notes.notes["vendor:fabfilter"]).toMatchObject({
      licenseKey: "FF-1234-5678",
    });
    expect(second.logged).toContainEqual(["Reinstall note could not be opened:", "vendor:broken"]);
    expect(JSON.stringify(second.logged)).not.toContain("secret words");
  });
});
