import { describe, expect, it } from "vitest";
import { databaseData } from "../database_data";
import { memoryLocalDatabase } from "../memory_local_database";
import { noteChangeStatus, savedNote, storedNoteChange } from "../note_changes";
import type { NoteSealer } from "../note_protection";
import { createNoteProtection, NoteSealingError, noteSealingFailedText } from "../note_protection";
import { emptyNote } from "../notes";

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

/** The window's local data over a database in memory holding these note entries. */
function dataWith(notes: Record<string, unknown>, sealer: NoteSealer | null) {
  const database = memoryLocalDatabase({ notes, importedAt: now });
  return { database, data: databaseData(database, createNoteProtection(sealer), null) };
}

describe("sealed notes in the local data", () => {
  it("writes a saved note sealed under its plain key with its time, and nothing else", async () => {
    const { sealer, calls } = fakeSealer();
    const { database, data } = dataWith({ "vendor:other": "rk2:kept as it was" }, sealer);
    const change = savedNote(
      { notes: {}, noteUpdatedAt: {} },
      "vendor:fabfilter",
      { authMethod: "license_key", licenseKey: licence },
      now,
    );
    expect((await data.changeNotes(storedNoteChange(change))).ok).toBe(true);
    expect(calls).toEqual(["seal vendor:fabfilter"]);
    const stored = database.contents();
    expect(stored.notes["vendor:other"]).toBe("rk2:kept as it was");
    expect(stored.notes["vendor:fabfilter"]).toMatch(/^rk2:/);
    expect(JSON.stringify(stored)).not.toContain(licence);
    expect(stored.noteUpdatedAt).toEqual({ "vendor:fabfilter": now });

    const loaded = await dataWith(stored.notes, sealer).data.readNotes();
    expect(loaded.notes["vendor:fabfilter"]).toMatchObject({ licenseKey: licence });
  });

  it("seals once the entries an earlier version stored in the clear, sparing one saved while they were read", async () => {
    const legacy = {
      "vendor:u-he": "Serial in the e-mail",
      "vendor:acme": { authMethod: "ilok", ilokUser: "me" },
    };
    const { sealer } = fakeSealer();
    const { database, data } = dataWith(legacy, sealer);
    const reading = data.readNotes();
    await data.changeNotes({ put: { "vendor:acme": "saved meanwhile" }, remove: [], noteUpdatedAt: {} });
    const loaded = await reading;
    expect(loaded.notes).toEqual(legacy);
    expect(loaded.sealedAgain.ok).toBe(true);

    const stored = database.contents().notes;
    expect(Object.values(stored).every((entry) => String(entry).startsWith("rk2:"))).toBe(true);
    expect(JSON.stringify(stored)).not.toContain("Serial in the e-mail");
    const reread = await dataWith(stored, sealer).data.readNotes();
    expect(reread.notes).toEqual({ "vendor:u-he": "Serial in the e-mail", "vendor:acme": "saved meanwhile" });
    expect(reread.clearKeys).toEqual([]);
  });

  it("leaves out and names an entry that cannot be opened, and keeps it byte for byte until a note replaces it", async () => {
    const { sealer } = fakeSealer();
    const good = await sealer.seal({ "vendor:acme": JSON.stringify("kept"), "vendor:moved": '"x"' });
    const damaged = "rk2:not-base64!";
    const { database, data } = dataWith(
      { "vendor:acme": good["vendor:acme"], "vendor:damaged": damaged, "vendor:other": good["vendor:moved"] },
      sealer,
    );
    const loaded = await data.readNotes();
    expect(loaded.notes).toEqual({ "vendor:acme": "kept" });
    expect(loaded.unopenedKeys.sort()).toEqual(["vendor:damaged", "vendor:other"]);

    await data.changeNotes({
      put: { "vendor:new": "another note" },
      remove: ["vendor:acme"],
      noteUpdatedAt: {},
    });
    expect(database.contents().notes["vendor:damaged"]).toBe(damaged);
    expect(database.contents().notes["vendor:other"]).toBe(good["vendor:moved"]);

    await data.changeNotes({ put: { "vendor:damaged": "written anew" }, remove: [], noteUpdatedAt: {} });
    expect((await dataWith(database.contents().notes, sealer).data.readNotes()).notes).toEqual({
      "vendor:damaged": "written anew",
      "vendor:new": "another note",
    });
  });

  it("opens the entries that earlier versions sealed in the first form beside the current ones", async () => {
    const first = `rk1:${btoa(`vendor:first\n${encodeURIComponent(JSON.stringify("sealed long ago"))}`)}`;
    const current = `rk2:${btoa(`vendor:current\n${encodeURIComponent(JSON.stringify("sealed now"))}`)}`;
    const { sealer, calls } = fakeSealer();
    const loaded = await dataWith(
      { "vendor:first": first, "vendor:current": current },
      sealer,
    ).data.readNotes();
    expect(loaded.notes).toEqual({ "vendor:first": "sealed long ago", "vendor:current": "sealed now" });
    expect(calls).toEqual(["open vendor:current,vendor:first"]);
  });

  it("without a credential store every sealed entry stays sealed, and the clear ones still read", async () => {
    const { sealer, calls } = fakeSealer({ failOpen: true, failSeal: true });
    const { database, data } = dataWith(
      { "vendor:a": "rk1:AAAA", "vendor:c": "rk2:AAAA", "vendor:b": "plain" },
      sealer,
    );
    const loaded = await data.readNotes();
    expect(loaded.notes).toEqual({ "vendor:b": "plain" });
    expect(loaded.unopenedKeys).toEqual(["vendor:a", "vendor:c"]);
    expect(loaded.failure).toBe("no key");
    // The clear entry could not be sealed either: it stays as it was, and the window hears why.
    expect(calls).toEqual(["open vendor:a,vendor:c", "seal vendor:b"]);
    expect(loaded.sealedAgain).toMatchObject({ ok: false, key: "the notes" });
    expect(database.contents().notes["vendor:b"]).toBe("plain");
  });

  it.each([
    ["the sealing fails", fakeSealer({ failSeal: true }).sealer],
    ["the sealer's answer leaves the note out", { seal: async () => ({}), open: async () => ({}) }],
  ])("writes nothing when %s, and the status line says so", async (_, sealer: NoteSealer) => {
    const { database, data } = dataWith({}, sealer);
    const change = savedNote({ notes: {}, noteUpdatedAt: {} }, "vendor:a", { licenseKey: licence }, now);
    const write = await data.changeNotes(storedNoteChange(change));
    expect(write).toMatchObject({ ok: false, key: "the notes" });
    expect(!write.ok && write.error).toBeInstanceOf(NoteSealingError);
    expect(noteChangeStatus("save", write, "local")).toBe(noteSealingFailedText);
    expect(database.contents().notes).toEqual({});
    expect(database.contents().noteUpdatedAt).toEqual({});
  });

  it("lands writes in the order they were asked for, however long each sealing takes", async () => {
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
    const { database, data } = dataWith({}, slowFirst);
    const older = data.changeNotes({
      put: { "vendor:a": "older" },
      remove: [],
      noteUpdatedAt: { "vendor:a": "1" },
    });
    const newer = data.changeNotes({
      put: { "vendor:a": "newer" },
      remove: [],
      noteUpdatedAt: { "vendor:a": "2" },
    });
    await Promise.all([older, newer]);
    const loaded = await dataWith(database.contents().notes, sealer).data.readNotes();
    expect(loaded.notes).toEqual({ "vendor:a": "newer" });
    expect(database.contents().noteUpdatedAt).toEqual({ "vendor:a": "2" });
  });

  it("stores notes as they stand in a page outside the window", async () => {
    const { database, data } = dataWith({}, null);
    await data.changeNotes({
      put: { "vendor:a": { ...emptyNote(), notes: "plain" } },
      remove: [],
      noteUpdatedAt: {},
    });
    expect(database.contents().notes["vendor:a"]).toEqual({ ...emptyNote(), notes: "plain" });
    expect((await data.readNotes()).sealedAgain.ok).toBe(true);
  });
});
