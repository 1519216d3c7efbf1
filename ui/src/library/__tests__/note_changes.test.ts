import { describe, expect, it, vi } from "vitest";
import { readStoredNotes, readStoredNoteTimes } from "../local_state";
import { deleteNote, saveNote } from "../note_changes";
import { createNoteProtection } from "../note_protection";
import { emptyNote } from "../notes";
import type { KeyValueStorage } from "../storage";
import { memoryStorage, storageWriteFailedText } from "../storage";

const key = "plugin:u-he:diva";
/** The protection of a page outside the window: notes are stored as they stand. */
const plain = () => createNoteProtection(null);
const earlier = "2025-01-01T00:00:00.000Z";
const clock = () => "2025-03-05T14:07:09.123Z";

const fullStorage: KeyValueStorage = {
  getItem: () => null,
  setItem: () => {
    throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
  },
  removeItem: () => undefined,
};

describe("saving a note", () => {
  it("stores the normalised note and its time, and reports a local save while nothing reaches the cloud", async () => {
    const storage = memoryStorage();
    const change = saveNote(
      storage,
      plain(),
      { notes: { other: "x" }, noteUpdatedAt: {} },
      key,
      { licenseKey: "K-1" },
      { now: clock },
    );
    const note = { ...emptyNote(), licenseKey: "K-1" };
    expect(change.notes).toEqual({ other: "x", [key]: note });
    expect(change.noteUpdatedAt).toEqual({ [key]: clock() });
    expect((await change.write).ok).toBe(true);
    expect(await readStoredNotes(storage, plain())).toEqual(change.notes);
    expect(readStoredNoteTimes(storage)).toEqual(change.noteUpdatedAt);
    await expect(change.finished).resolves.toEqual({
      reachedCloud: false,
      statusText: "Reinstall info saved locally.",
    });
  });

  it("hands the note and its new time to the cloud step and reports a synced save", async () => {
    const syncNote = vi.fn(async () => true);
    const change = saveNote(memoryStorage(), plain(), { notes: {}, noteUpdatedAt: {} }, key, "legacy text", {
      now: clock,
      syncNote,
    });
    expect((await change.finished).statusText).toBe("Reinstall info saved and synced.");
    expect(syncNote).toHaveBeenCalledWith(key, { ...emptyNote(), notes: "legacy text" }, clock());
  });

  it("saving an emptied note removes it, moves its time and sends the empty note; the status still speaks of a save", async () => {
    const syncNote = vi.fn(async () => false);
    const state = { notes: { [key]: { ...emptyNote(), notes: "old" } }, noteUpdatedAt: { [key]: earlier } };
    const change = saveNote(
      memoryStorage(),
      plain(),
      state,
      key,
      { ...emptyNote(), notes: "  " },
      { now: clock, syncNote },
    );
    expect(change.notes).toEqual({});
    expect(change.noteUpdatedAt).toEqual({ [key]: clock() });
    expect((await change.finished).statusText).toBe("Reinstall info saved locally.");
    expect(syncNote).toHaveBeenCalledWith(key, { ...emptyNote(), notes: "  " }, clock());
    expect(state.notes[key]?.notes).toBe("old");
  });

  it("a cloud step that fails counts as not reaching the cloud and the local change stays", async () => {
    const change = saveNote(
      memoryStorage(),
      plain(),
      { notes: {}, noteUpdatedAt: {} },
      key,
      { authMethod: "ilok" },
      {
        syncNote: async () => {
          throw new Error("offline");
        },
      },
    );
    expect(change.notes[key]).toMatchObject({ authMethod: "ilok" });
    await expect(change.finished).resolves.toEqual({
      reachedCloud: false,
      statusText: "Reinstall info saved locally.",
    });
  });

  it("a save that the storage refuses keeps the note in memory and says so", async () => {
    const change = saveNote(fullStorage, plain(), { notes: {}, noteUpdatedAt: {} }, key, {
      notes: "keep me",
    });
    expect((await change.write).ok).toBe(false);
    expect(change.notes[key]).toMatchObject({ notes: "keep me" });
    expect((await change.finished).statusText).toBe(storageWriteFailedText);
  });
});

describe("deleting a note", () => {
  it("removes the note, keeps its key's time at the moment of deletion and reports a local delete", async () => {
    const storage = memoryStorage();
    const state = { notes: { [key]: "text", other: "y" }, noteUpdatedAt: { [key]: earlier } };
    const syncNoteDeletion = vi.fn(async () => false);
    const change = deleteNote(storage, plain(), state, key, { now: clock, syncNoteDeletion });
    expect(change.notes).toEqual({ other: "y" });
    expect(change.noteUpdatedAt).toEqual({ [key]: clock() });
    expect((await change.write).ok).toBe(true);
    expect(await readStoredNotes(storage, plain())).toEqual({ other: "y" });
    expect((await change.finished).statusText).toBe("Reinstall info deleted locally.");
    expect(syncNoteDeletion).toHaveBeenCalledWith(key, clock());
  });

  it("reports a synced delete when the cloud step reached the cloud", async () => {
    const change = deleteNote(memoryStorage(), plain(), { notes: {}, noteUpdatedAt: {} }, key, {
      syncNoteDeletion: async () => true,
    });
    await expect(change.finished).resolves.toEqual({
      reachedCloud: true,
      statusText: "Reinstall info deleted and synced.",
    });
  });
});
