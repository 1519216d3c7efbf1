import { describe, expect, it } from "vitest";
import { memoryKeyring } from "../../cloud/memory_keyring_for_tests";
import type { NoteSealer } from "../../library/note_protection";
import { emptyNote, serializeNote } from "../../library/notes";
import { cloudOver, makeTestStore, seed, signedInAs, signedInBackend, testTime } from "../test_support";

/** A store signed in to a backend that takes the note writes, or refuses them as offline. */
function signedInStore(reached: boolean) {
  const backend = signedInBackend();
  if (!reached) {
    backend.beforeCall = (operation) => {
      if (operation === "saveNotes") throw new Error("offline");
    };
  }
  const test = makeTestStore({ cloud: cloudOver(backend) });
  seed(test.store, { account: signedInAs(backend.heldSession()) });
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
  ])(
    "reports whether the cloud was reached (%s), and keeps the time of the cloud's clock when it was",
    async (reached, saved, deleted) => {
      const { store } = signedInStore(reached);
      store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
      store.getState().notes.edit({ notes: "hello" });
      await store.getState().notes.save();
      expect(store.getState().window.status).toBe(saved);
      store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
      await store.getState().notes.remove();
      expect(store.getState().window.status).toBe(deleted);
      expect(store.getState().notes.notes).toEqual({});
      // A change the cloud took carries the server's time of the deletion, one that stayed here the clock's.
      expect(store.getState().notes.noteUpdatedAt["vendor:acme"]).toBe(
        reached ? "2025-03-05T15:00:01.000Z" : testTime,
      );
    },
  );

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

describe("notes sealed with a key this computer no longer holds", () => {
  const report = {
    summary: "1 reinstall note cannot be opened. Rackward keeps it as it is.",
    reasons: ["1 was sealed with a key that is missing: this computer holds no key for your notes any more."],
    restore: "Restore the key file notes.key into the data folder, then restart Rackward.",
    notices: [],
  };
  /** Opens what the reversing sealer sealed; asks for rk1 values to be sealed again under the newer mark. */
  const reportingSealer: NoteSealer = {
    seal: async (values) =>
      Object.fromEntries(
        Object.entries(await reversingSealer.seal(values)).map(([key, text]) => [
          key,
          `rk2:${text.slice(4)}`,
        ]),
      ),
    open: reversingSealer.open,
    openReporting: async (values) => {
      const opened = await reversingSealer.open(
        Object.fromEntries(Object.entries(values).map(([key, text]) => [key, `rk1:${text.slice(4)}`])),
      );
      const sealAgain = Object.keys(values).filter((key) => values[key]?.startsWith("rk1:") && opened[key]);
      return { values: opened, sealAgain, report };
    },
  };

  it("says how many do not open and how to bring the key back, keeps them, and seals the others anew", async () => {
    const first = makeTestStore({ noteSealer: reversingSealer });
    first.store.getState().notes.openDialog("vendor", "vendor:fabfilter", "FabFilter");
    first.store.getState().notes.edit({ licenseKey: "FF-1" });
    await first.store.getState().notes.save();
    await first.database.changeNotes({
      put: { "vendor:lost": "rk2:under a lost key" },
      remove: [],
      noteUpdatedAt: {},
    });

    const second = makeTestStore({ database: first.database, noteSealer: reportingSealer });
    await second.store.getState().window.startUp();
    const state = second.store.getState();
    expect(state.notes.keyReport).toEqual(report);
    expect(state.notes.notes["vendor:fabfilter"]).toMatchObject({ licenseKey: "FF-1" });
    const after = second.database.contents().notes;
    expect(after["vendor:fabfilter"]).toMatch(/^rk2:/);
    expect(after["vendor:lost"]).toBe("rk2:under a lost key");
    state.notes.dismissKeyReport();
    expect(second.store.getState().notes.keyReport).toBeNull();
  });
});

describe("a note changed here and on another computer", () => {
  const mine = { ...emptyNote(), authMethod: "license_key", licenseKey: "MINE-1" };
  const theirs = { ...emptyNote(), authMethod: "license_key", licenseKey: "THEIRS-2" };

  /**
   * A window whose note was synced at revision 1, then changed on another computer (revision 2) and
   * here; the save meets the other change.
   */
  async function inConflict(stored?: Record<string, string>) {
    const backend = signedInBackend();
    const keyring = memoryKeyring({ "user-1": "key-1" });
    const test = makeTestStore({
      cloud: cloudOver(backend),
      keyring,
      noteSealer: reversingSealer,
      stored,
    });
    const session = backend.heldSession();
    seed(test.store, { account: signedInAs(session) });
    const sealed = await keyring.seal("user-1", { "vendor:acme": serializeNote(theirs) });
    backend.writeNoteAsOther("user-1", "vendor:acme", "first version");
    test.store.getState().notes.openDialog("vendor", "vendor:acme", "Acme");
    test.store.getState().notes.edit(mine);
    seed(test.store, {
      notes: {
        sync: { userId: "user-1", records: { "vendor:acme": { revision: 1, syncedAt: "x" } }, conflicts: {} },
      },
    });
    backend.writeNoteAsOther("user-1", "vendor:acme", sealed["vendor:acme"] ?? "");
    await test.store.getState().notes.save();
    return { ...test, backend };
  }

  it("is never called synced: the window keeps both versions and says to choose", async () => {
    const { store, backend } = await inConflict();
    const state = store.getState();
    expect(state.window.status).toBe(
      "Reinstall info saved here, but it was also changed on another computer. Choose which version to keep.",
    );
    expect(state.account.syncStatus).toBe(
      "1 reinstall note was changed on another computer too. Choose which version to keep.",
    );
    expect(state.notes.notes["vendor:acme"]).toMatchObject({ licenseKey: "MINE-1" });
    expect(state.notes.sync.conflicts["vendor:acme"]).toMatchObject({ note: theirs, revision: 2 });
    expect(backend.notes.map((row) => row.revision)).toEqual([2]);
  });

  it("keeps both versions across a restart, the other computer's sealed", async () => {
    const first = await inConflict();
    expect(first.database.contents().values["rackward-note-sync"]).not.toContain("THEIRS-2");
    const second = makeTestStore({ database: first.database, noteSealer: reversingSealer });
    await second.store.getState().window.startUp();
    expect(second.store.getState().notes.notes["vendor:acme"]).toMatchObject({ licenseKey: "MINE-1" });
    expect(second.store.getState().notes.sync.conflicts["vendor:acme"]).toMatchObject({ note: theirs });
  });

  it("sends this version over the other one when the user keeps it", async () => {
    const { store, backend } = await inConflict();
    store.getState().notes.openConflict("vendor:acme");
    expect(store.getState().notes.dialog).toMatchObject({ kind: "vendor", title: "acme" });
    store.getState().notes.edit({ notes: "checked both" });
    await store.getState().notes.keepThisVersion();
    const state = store.getState();
    expect(state.window.status).toBe("Reinstall info saved and synced.");
    expect(state.notes.sync.conflicts).toEqual({});
    expect(state.notes.dialog).toBeNull();
    expect(backend.notes).toMatchObject([{ revision: 3 }]);
    const opened = await memoryKeyring({ "user-1": "key-1" }).open("user-1", {
      "vendor:acme": backend.notes[0]?.note ?? "",
    });
    expect(JSON.parse(opened.values["vendor:acme"] ?? "{}")).toMatchObject({
      licenseKey: "MINE-1",
      notes: "checked both",
    });
  });

  it("takes the other version when the user chooses it, and the cloud stays as it is", async () => {
    const { store, backend } = await inConflict();
    store.getState().notes.openConflict("vendor:acme");
    await store.getState().notes.takeOtherVersion();
    const state = store.getState();
    expect(state.window.status).toBe("Kept the reinstall info from the other computer.");
    expect(state.notes.notes["vendor:acme"]).toEqual(theirs);
    expect(state.notes.sync).toMatchObject({ conflicts: {}, records: { "vendor:acme": { revision: 2 } } });
    expect(backend.notes).toMatchObject([{ revision: 2 }]);
  });
});
