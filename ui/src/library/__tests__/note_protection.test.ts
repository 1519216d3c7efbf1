import { describe, expect, it } from "vitest";
import { loadLocalState, startLoadingLocalState, storeNotes } from "../local_state";
import { noteChangeStatus, savedNote } from "../note_changes";
import type { NoteSealer } from "../note_protection";
import { createNoteProtection, NoteSealingError, noteSealingFailedText } from "../note_protection";
import { emptyNote } from "../notes";
import { storageKeys } from "../storage";
import { memoryStorage } from "./memory_storage";

const now = "2025-03-05T14:07:09.123Z";
const licence = "FF-1234-5678";

/**
 * A stand-in for the native side: seals by hiding the text behind the note key in base64, so a
 * value moved to another note key does not open, and records every call.
 */
function fakeSealer(options: { failSeal?: boolean; failOpen?: boolean } = {}) {
  const calls: string[] = [];
  const sealer: NoteSealer = {
    async seal(values) {
      calls.push(`seal ${Object.keys(values).join(",")}`);
      if (options.failSeal) throw "The Secret Service is locked.";
      return Object.fromEntries(
        Object.entries(values).map(([key, text]) => [
          key,
          `rk2:${btoa(`${key}\n${encodeURIComponent(text)}`)}`,
        ]),
      );
    },
    async open(values) {
      calls.push(`open ${Object.keys(values).join(",")}`);
      if (options.failOpen) throw "no key";
      return Object.fromEntries(
        Object.entries(values).map(([key, sealed]) => {
          try {
            const [boundKey, text] = atob(sealed.slice(4)).split("\n");
            return [key, boundKey === key && text !== undefined ? decodeURIComponent(text) : null];
          } catch {
            return [key, null];
          }
        }),
      );
    },
  };
  return { sealer, calls };
}

function storedNotesMap(storage: ReturnType<typeof memoryStorage>): Record<string, unknown> {
  return JSON.parse(storage.getItem(storageKeys.notes) ?? "null");
}

describe("sealed notes in local storage", () => {
  it("stores every note sealed under a plain key, and opens them all at the next start", async () => {
    const storage = memoryStorage();
    const notes = {
      "vendor:fabfilter": { ...emptyNote(), authMethod: "license_key", licenseKey: licence },
      "plugin:u-he:diva": "Serial is in the e-mail",
    };
    const { sealer } = fakeSealer();
    const write = await storeNotes(storage, createNoteProtection(sealer), notes, { "vendor:fabfilter": now });
    expect(write.ok).toBe(true);

    const stored = storedNotesMap(storage);
    expect(Object.keys(stored).sort()).toEqual(["plugin:u-he:diva", "vendor:fabfilter"]);
    for (const entry of Object.values(stored)) expect(entry).toMatch(/^rk2:/);
    expect(storage.getItem(storageKeys.notes)).not.toContain(licence);
    expect(storage.getItem(storageKeys.noteUpdatedAt)).toBe(JSON.stringify({ "vendor:fabfilter": now }));

    const loaded = await loadLocalState(storage, createNoteProtection(sealer));
    expect(loaded.state.notes).toEqual(notes);
    expect(loaded.unopenedNoteKeys).toEqual([]);
  });

  it("reads the clear entries of earlier versions as they stand and seals them at the next write", async () => {
    const legacy = {
      "vendor:u-he": "Serial in the e-mail",
      "vendor:acme": { authMethod: "ilok", ilokUser: "me" },
    };
    const storage = memoryStorage({ [storageKeys.notes]: JSON.stringify(legacy) });
    const { sealer, calls } = fakeSealer();
    const protection = createNoteProtection(sealer);

    const loaded = await loadLocalState(storage, protection);
    expect(loaded.state.notes).toEqual(legacy);
    expect(calls).toEqual([]);

    await storeNotes(storage, protection, loaded.state.notes, {});
    expect(Object.values(storedNotesMap(storage)).every((entry) => String(entry).startsWith("rk2:"))).toBe(
      true,
    );
    expect(storage.getItem(storageKeys.notes)).not.toContain("Serial in the e-mail");
  });

  it("keeps an entry that cannot be opened byte for byte through later writes, until a note replaces it", async () => {
    const { sealer } = fakeSealer();
    const storage = memoryStorage();
    await storeNotes(
      storage,
      createNoteProtection(sealer),
      { "vendor:acme": "kept", "vendor:moved": "x" },
      {},
    );
    const good = storedNotesMap(storage);
    const damaged = "rk2:not-base64!";
    // One damaged entry, and one sealed under another note key.
    storage.setItem(
      storageKeys.notes,
      JSON.stringify({
        "vendor:acme": good["vendor:acme"],
        "vendor:damaged": damaged,
        "vendor:other": good["vendor:moved"],
      }),
    );

    const protection = createNoteProtection(sealer);
    const loaded = await loadLocalState(storage, protection);
    expect(loaded.state.notes).toEqual({ "vendor:acme": "kept" });
    expect(loaded.unopenedNoteKeys.sort()).toEqual(["vendor:damaged", "vendor:other"]);

    await storeNotes(storage, protection, { ...loaded.state.notes, "vendor:new": "another note" }, {});
    const afterSave = storedNotesMap(storage);
    expect(afterSave["vendor:damaged"]).toBe(damaged);
    expect(afterSave["vendor:other"]).toBe(good["vendor:moved"]);

    await storeNotes(storage, protection, { "vendor:damaged": "written anew" }, {});
    await storeNotes(storage, protection, {}, {});
    expect(Object.keys(storedNotesMap(storage))).toEqual(["vendor:other"]);
  });

  it("opens the entries that earlier versions sealed in the first form beside the current ones", async () => {
    const first = `rk1:${btoa(`vendor:first\n${encodeURIComponent(JSON.stringify("sealed long ago"))}`)}`;
    const current = `rk2:${btoa(`vendor:current\n${encodeURIComponent(JSON.stringify("sealed now"))}`)}`;
    const storage = memoryStorage({
      [storageKeys.notes]: JSON.stringify({ "vendor:first": first, "vendor:current": current }),
    });
    const { sealer, calls } = fakeSealer();
    const loaded = await loadLocalState(storage, createNoteProtection(sealer));
    expect(loaded.state.notes).toEqual({ "vendor:first": "sealed long ago", "vendor:current": "sealed now" });
    expect(calls).toEqual(["open vendor:first,vendor:current"]);
  });

  it("without a credential store every sealed entry stays sealed and the clear ones still read", async () => {
    const storage = memoryStorage({
      [storageKeys.notes]: JSON.stringify({
        "vendor:a": "rk1:AAAA",
        "vendor:c": "rk2:AAAA",
        "vendor:b": "plain",
      }),
    });
    const loaded = await loadLocalState(storage, createNoteProtection(fakeSealer({ failOpen: true }).sealer));
    expect(loaded.state.notes).toEqual({ "vendor:b": "plain" });
    expect(loaded.unopenedNoteKeys).toEqual(["vendor:a", "vendor:c"]);
    expect(loaded.noteOpeningFailure).toBe("no key");
  });

  it("writes nothing when the notes cannot be sealed, and says so on the status line", async () => {
    const before = { [storageKeys.notes]: "{}", [storageKeys.noteUpdatedAt]: "{}" };
    const storage = memoryStorage(before);
    const protection = createNoteProtection(fakeSealer({ failSeal: true }).sealer);
    const change = savedNote({ notes: {}, noteUpdatedAt: {} }, "vendor:a", { licenseKey: licence }, now);
    const write = await storeNotes(storage, protection, change.notes, change.noteUpdatedAt);
    expect(write).toMatchObject({ ok: false, key: storageKeys.notes });
    expect(!write.ok && write.error).toBeInstanceOf(NoteSealingError);
    expect(change.notes["vendor:a"]).toMatchObject({ licenseKey: licence });
    expect(noteChangeStatus("save", write, "local")).toBe(noteSealingFailedText);
    expect(storage.snapshot()).toEqual(before);
  });

  it("never stores a note in the clear when the sealer's answer leaves it out", async () => {
    const storage = memoryStorage();
    const sealer: NoteSealer = { seal: async () => ({}), open: async () => ({}) };
    const write = await storeNotes(storage, createNoteProtection(sealer), { "vendor:a": licence }, {});
    expect(write.ok).toBe(false);
    expect(storage.snapshot()).toEqual({});
  });

  it("lands writes in the order they were asked for, however long each sealing takes", async () => {
    const storage = memoryStorage();
    const { sealer } = fakeSealer();
    let first = true;
    const slowFirst: NoteSealer = {
      seal: async (values) => {
        if (first) {
          first = false;
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return sealer.seal(values);
      },
      open: sealer.open,
    };
    const protection = createNoteProtection(slowFirst);
    const older = storeNotes(storage, protection, { "vendor:a": "older" }, { "vendor:a": "1" });
    const newer = storeNotes(storage, protection, { "vendor:a": "newer" }, { "vendor:a": "2" });
    await Promise.all([older, newer]);
    const loaded = await loadLocalState(storage, createNoteProtection(sealer));
    expect(loaded.state.notes).toEqual({ "vendor:a": "newer" });
    expect(loaded.state.noteUpdatedAt).toEqual({ "vendor:a": "2" });
  });

  it("a write made while the stored notes are still being opened loses none of them", async () => {
    const { sealer } = fakeSealer();
    const storage = memoryStorage();
    await storeNotes(storage, createNoteProtection(sealer), { "vendor:old": licence }, {});
    const storedBefore = storedNotesMap(storage);

    let release = () => {};
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const slowOpen: NoteSealer = {
      seal: sealer.seal,
      open: async (values) => {
        await gate;
        return sealer.open(values);
      },
    };
    const protection = createNoteProtection(slowOpen);
    const loading = startLoadingLocalState(storage, protection);
    // A cloud merge or a save that comes before the notes are open knows only the new note.
    expect((await storeNotes(storage, protection, { "vendor:new": "fresh" }, {})).ok).toBe(true);
    expect(storedNotesMap(storage)["vendor:old"]).toBe(storedBefore["vendor:old"]);

    release();
    expect((await loading.opening).notes).toEqual({ "vendor:old": licence });
    const reloaded = await loadLocalState(storage, createNoteProtection(sealer));
    expect(reloaded.state.notes).toEqual({ "vendor:old": licence, "vendor:new": "fresh" });
  });
});
