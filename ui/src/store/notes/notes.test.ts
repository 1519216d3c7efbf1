import { describe, expect, it } from "vitest";
import type { NoteSealer } from "../library";
import type { CloudPort } from "./cloud_port";
import { makeTestStore, testTime } from "./test_support";

function cloudAnswering(reached: boolean): CloudPort {
  return {
    startFullSync: () => undefined,
    syncNote: async () => reached,
    syncNoteDeletion: async () => reached,
    startScanDeletion: () => undefined,
    whenIdle: async () => undefined,
  };
}

describe("the notes dialog", () => {
  it("opens a legacy text under Additional Notes with the password hidden", () => {
    const { store } = makeTestStore();
    store.setState({ notes: { "vendor:acme": "serial in email" } });
    store.getState().openNotes("vendor", "vendor:acme", "Acme");
    const dialog = store.getState().notesDialog;
    expect(dialog?.working.notes).toBe("serial in email");
    expect(dialog?.working.authMethod).toBe("none");
    expect(dialog?.passwordShown).toBe(false);
    expect(dialog?.title).toBe("Acme");
  });

  it("keeps other methods' fields when the method changes, and saves them with the note", async () => {
    const { store, storage } = makeTestStore();
    store.getState().openNotes("plugin", "plugin:acme:echo", "Echo");
    store.getState().editNote({ authMethod: "license_key", licenseKey: "KEY-1" });
    store.getState().editNote({ authMethod: "ilok", ilokUser: "me" });
    await store.getState().saveNote();
    expect(store.getState().notes["plugin:acme:echo"]).toMatchObject({
      authMethod: "ilok",
      licenseKey: "KEY-1",
      ilokUser: "me",
    });
    expect(store.getState().noteUpdatedAt["plugin:acme:echo"]).toBe(testTime);
    expect(store.getState().notesDialog).toBeNull();
    expect(store.getState().status).toBe("Reinstall info saved locally.");
    expect(store.getState().syncStatus).toBe("Sign in to sync notes to the cloud.");
    expect(storage.getItem("rackward-notes")).toContain("plugin:acme:echo");
  });

  it.each([
    [true, "Reinstall info saved and synced.", "Reinstall info deleted and synced."],
    [false, "Reinstall info saved locally.", "Reinstall info deleted locally."],
  ])("reports whether the cloud was reached (%s)", async (reached, saved, deleted) => {
    const { store } = makeTestStore({ cloud: cloudAnswering(reached) });
    store.getState().openNotes("vendor", "vendor:acme", "Acme");
    store.getState().editNote({ notes: "hello" });
    await store.getState().saveNote();
    expect(store.getState().status).toBe(saved);
    store.getState().openNotes("vendor", "vendor:acme", "Acme");
    await store.getState().deleteNote();
    expect(store.getState().status).toBe(deleted);
    expect(store.getState().notes).toEqual({});
    expect(store.getState().noteUpdatedAt["vendor:acme"]).toBe(testTime);
  });

  it("removes the note when it is saved without content", async () => {
    const { store } = makeTestStore();
    store.setState({ notes: { "vendor:acme": { authMethod: "ilok", ilokUser: "me" } } });
    store.getState().openNotes("vendor", "vendor:acme", "Acme");
    store.getState().editNote({ authMethod: "none", ilokUser: "  " });
    await store.getState().saveNote();
    expect(store.getState().notes).toEqual({});
    expect(store.getState().status).toBe("Reinstall info saved locally.");
  });

  it("cancel closes without storing", () => {
    const { store, storage } = makeTestStore();
    store.getState().openNotes("vendor", "vendor:acme", "Acme");
    store.getState().editNote({ notes: "draft" });
    store.getState().toggleNotePassword();
    store.getState().cancelNotes();
    expect(store.getState().notesDialog).toBeNull();
    expect(storage.getItem("rackward-notes")).toBeNull();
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

describe("notes in the window's storage", () => {
  it("are stored sealed, read back at the next start, and an entry that cannot be opened is logged by its key only", async () => {
    const first = makeTestStore({ noteSealer: reversingSealer });
    first.store.getState().openNotes("vendor", "vendor:fabfilter", "FabFilter");
    first.store.getState().editNote({ authMethod: "license_key", licenseKey: "FF-1234-5678" });
    await first.store.getState().saveNote();
    expect(first.store.getState().status).toBe("Reinstall info saved locally.");
    const stored = first.storage.snapshot();
    expect(stored["rackward-notes"]).not.toContain("1234");
    stored["rackward-notes"] = JSON.stringify({
      ...JSON.parse(stored["rackward-notes"] ?? "{}"),
      "vendor:broken": "rk1:secret words",
    });

    const second = makeTestStore({ stored, noteSealer: reversingSealer });
    await second.store.getState().startUp();
    expect(Object.keys(second.store.getState().notes)).toEqual(["vendor:fabfilter"]);
    expect(second.store.getState().notes["vendor:fabfilter"]).toMatchObject({ licenseKey: "FF-1234-5678" });
    expect(second.logged).toContainEqual(["Reinstall note could not be opened:", "vendor:broken"]);
    expect(JSON.stringify(second.logged)).not.toContain("secret words");
  });
});
