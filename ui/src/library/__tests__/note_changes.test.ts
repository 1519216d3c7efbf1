import { describe, expect, it } from "vitest";
import { writeSucceeded } from "../local_data";
import {
  deletedNote,
  mergedNotesChange,
  noteChangeStatus,
  savedNote,
  storedNoteChange,
} from "../note_changes";
import { NoteSealingError, noteSealingFailedText } from "../note_protection";
import { emptyNote } from "../notes";

const key = "plugin:u-he:diva";
const earlier = "2025-01-01T00:00:00.000Z";
const time = "2025-03-05T14:07:09.123Z";

describe("saving a note", () => {
  it("holds the normalised note under its key with the new time, and hands the same note to the cloud", () => {
    const state = { notes: { other: "x" }, noteUpdatedAt: { other: earlier } };
    const change = savedNote(state, key, "legacy text", time);
    const note = { ...emptyNote(), notes: "legacy text" };
    expect(change).toEqual({
      kind: "save",
      key,
      note,
      time,
      notes: { other: "x", [key]: note },
      noteUpdatedAt: { other: earlier, [key]: time },
    });
    expect(state).toEqual({ notes: { other: "x" }, noteUpdatedAt: { other: earlier } });
  });

  it("removes a note saved without content, moves its time and hands the empty note to the cloud", () => {
    const state = { notes: { [key]: { ...emptyNote(), notes: "old" } }, noteUpdatedAt: { [key]: earlier } };
    const change = savedNote(state, key, { ...emptyNote(), notes: "  " }, time);
    expect(change.notes).toEqual({});
    expect(change.noteUpdatedAt).toEqual({ [key]: time });
    expect(change.note).toEqual({ ...emptyNote(), notes: "  " });
    expect(state.notes[key]?.notes).toBe("old");
  });
});

describe("deleting a note", () => {
  it("removes the note and moves its key's time to the moment of deletion", () => {
    const state = { notes: { [key]: "text", other: "y" }, noteUpdatedAt: { [key]: earlier } };
    expect(deletedNote(state, key, time)).toEqual({
      kind: "delete",
      key,
      note: null,
      time,
      notes: { other: "y" },
      noteUpdatedAt: { [key]: time },
    });
  });
});

describe("what the local data writes", () => {
  it("for a save or a delete: that note, or its removal, and its time", () => {
    const state = { notes: { other: "x" }, noteUpdatedAt: { other: earlier } };
    const note = { ...emptyNote(), notes: "kept" };
    expect(storedNoteChange(savedNote(state, key, note, time))).toEqual({
      put: { [key]: note },
      remove: [],
      noteUpdatedAt: { [key]: time },
    });
    const emptied = { ...emptyNote(), notes: " " };
    for (const change of [savedNote(state, key, emptied, time), deletedNote(state, key, time)])
      expect(storedNoteChange(change)).toEqual({ put: {}, remove: [key], noteUpdatedAt: { [key]: time } });
  });

  it("after a cloud merge: the notes new or replaced, the notes gone, and the times that moved", () => {
    const kept = { ...emptyNote(), notes: "same object" };
    const before = {
      notes: { kept, replaced: "old", gone: "x" },
      noteUpdatedAt: { kept: earlier, replaced: earlier, gone: earlier },
    };
    const after = {
      notes: { kept, replaced: "from the cloud", fresh: "new" },
      noteUpdatedAt: { kept: earlier, replaced: time, gone: time, fresh: time },
    };
    expect(mergedNotesChange(before, after)).toEqual({
      put: { replaced: "from the cloud", fresh: "new" },
      remove: ["gone"],
      noteUpdatedAt: { replaced: time, gone: time, fresh: time },
    });
  });
});

describe("the status line after a note change", () => {
  const refused = {
    ok: false as const,
    key: "the notes",
    error: "Could not save the notes: disk I/O error.",
  };
  const unsealed = { ok: false as const, key: "the notes", error: new NoteSealingError("locked") };

  it.each([
    ["save", writeSucceeded, "synced", "Reinstall info saved and synced."],
    ["save", writeSucceeded, "local", "Reinstall info saved locally."],
    [
      "save",
      writeSucceeded,
      "conflict",
      "Reinstall info saved here, but it was also changed on another computer. Choose which version to keep.",
    ],
    ["delete", writeSucceeded, "synced", "Reinstall info deleted and synced."],
    ["delete", writeSucceeded, "local", "Reinstall info deleted locally."],
    [
      "delete",
      writeSucceeded,
      "conflict",
      "Reinstall info deleted here, but it was also changed on another computer. Choose which version to keep.",
    ],
    [
      "save",
      refused,
      "synced",
      "Could not save the change on this computer. Could not save the notes: disk I/O error. The change stays until the window closes.",
    ],
    ["delete", unsealed, "conflict", noteSealingFailedText],
  ] as const)("a %s with the write %j that the cloud answered %s: %s", (kind, write, answer, text) => {
    expect(noteChangeStatus(kind, write, answer)).toBe(text);
  });
});
