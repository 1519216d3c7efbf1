import { describe, expect, it } from "vitest";
import type { CloudNoteCopy, NoteSyncState, NotesWithSync } from "../note_sync_state";
import {
  afterNoteOutcomes,
  emptyNoteSyncState,
  isNotePending,
  keepLocalVersion,
  mergeNoteDownload,
  noteSyncStateFrom,
  notesToUpload,
  syncStateFor,
  takeCloudVersion,
} from "../note_sync_state";
import { emptyNote, serializeNote } from "../notes";

const note = (text: string) => ({ ...emptyNote(), notes: text });
const here = note("Serial in the FabFilter account");
const there = note("iLok, moved to the new dongle");
const synced = "2025-03-01T10:00:00.000Z";
const editedHere = "2025-03-02T10:00:00.000Z";
const serverTime = "2025-03-03T10:00:00.000Z";

function sync(fields: Partial<NoteSyncState> = {}): NoteSyncState {
  return { userId: "user-1", records: {}, conflicts: {}, ...fields };
}

function copy(key: string, fields: Partial<CloudNoteCopy> = {}): CloudNoteCopy {
  return {
    key,
    text: serializeNote(there),
    deleted: false,
    sealing: "sealed",
    revision: 4,
    updatedAt: serverTime,
    ...fields,
  };
}

/** One note under "vendor:a", last agreed with the cloud at revision 3. */
function agreed(fields: Partial<NotesWithSync> = {}): NotesWithSync {
  return {
    notes: { "vendor:a": here },
    noteUpdatedAt: { "vendor:a": synced },
    sync: sync({ records: { "vendor:a": { revision: 3, syncedAt: synced } } }),
    ...fields,
  };
}

describe("the notes to upload", () => {
  it.each([
    ["a note never sent", {}, { "vendor:a": here }, { "vendor:a": editedHere }, [serializeNote(here), null]],
    [
      "a note sent and unchanged since",
      { "vendor:a": { revision: 3, syncedAt: synced } },
      { "vendor:a": here },
      { "vendor:a": synced },
      null,
    ],
    [
      "a note changed since it was sent",
      { "vendor:a": { revision: 3, syncedAt: synced } },
      { "vendor:a": here },
      { "vendor:a": editedHere },
      [serializeNote(here), 3],
    ],
    [
      "a note deleted since it was sent",
      { "vendor:a": { revision: 3, syncedAt: synced } },
      {},
      { "vendor:a": editedHere },
      [null, 3],
    ],
    ["a note deleted before it was ever sent", {}, {}, { "vendor:a": editedHere }, [null, null]],
    [
      "a note kept over another computer's",
      { "vendor:a": { revision: 5, syncedAt: "" } },
      { "vendor:a": here },
      { "vendor:a": synced },
      [serializeNote(here), 5],
    ],
    ["a note without a time, never sent", {}, { "vendor:a": here }, {}, [serializeNote(here), null]],
  ] as const)("sends %s as it says", (_case, records, notes, times, expected) => {
    const uploads = notesToUpload(notes, times, sync({ records }));
    expect(uploads.map((upload) => [upload.text, upload.baseRevision])).toEqual(expected ? [expected] : []);
    expect(isNotePending("vendor:a", notes, times, sync({ records }))).toBe(expected !== null);
  });

  it("leaves out a note waiting for the user's choice, and one under an empty key", () => {
    const conflicts = {
      "vendor:a": { note: there, deleted: false, unreadable: false, revision: 4, updatedAt: serverTime },
    };
    expect(
      notesToUpload({ "vendor:a": here, "": here }, { "vendor:a": editedHere }, sync({ conflicts })),
    ).toEqual([]);
  });

  it("starts afresh for another account, and keeps the state of the same one", () => {
    const state = sync({ records: { "vendor:a": { revision: 3, syncedAt: synced } } });
    expect(syncStateFor(state, "user-1")).toBe(state);
    expect(syncStateFor(state, "user-2")).toEqual({ userId: "user-2", records: {}, conflicts: {} });
  });
});

describe("the cloud's answers to an upload", () => {
  const upload = { key: "vendor:a", text: serializeNote(here), baseRevision: 3, time: editedHere };
  const edited = () => agreed({ noteUpdatedAt: { "vendor:a": editedHere } });

  it("takes the server's time and revision for a saved note, which is then no change to send", () => {
    const after = afterNoteOutcomes(
      edited(),
      [upload],
      [{ key: "vendor:a", outcome: "saved", revision: 4, updatedAt: serverTime }],
    );
    expect(after.noteUpdatedAt["vendor:a"]).toBe(serverTime);
    expect(after.sync.records["vendor:a"]).toEqual({ revision: 4, syncedAt: serverTime });
    expect(notesToUpload(after.notes, after.noteUpdatedAt, after.sync)).toEqual([]);
  });

  it("keeps a note changed again while it was sent as a change to send, from the new revision", () => {
    const later = "2025-03-02T11:00:00.000Z";
    const current = agreed({ noteUpdatedAt: { "vendor:a": later } });
    const after = afterNoteOutcomes(
      current,
      [upload],
      [{ key: "vendor:a", outcome: "saved", revision: 4, updatedAt: serverTime }],
    );
    expect(after.noteUpdatedAt["vendor:a"]).toBe(later);
    expect(notesToUpload(after.notes, after.noteUpdatedAt, after.sync)).toMatchObject([{ baseRevision: 4 }]);
  });

  it("keeps both versions of a conflict, the note here untouched, and a refused note as it was", () => {
    const after = afterNoteOutcomes(
      edited(),
      [upload, { ...upload, key: "vendor:big" }],
      [
        { key: "vendor:a", outcome: "conflict", copy: copy("vendor:a") },
        { key: "vendor:big", outcome: "too-large", message: "A note can hold at most 64 KB in the cloud." },
      ],
    );
    expect(after.notes["vendor:a"]).toBe(here);
    expect(after.sync.conflicts).toEqual({
      "vendor:a": { note: there, deleted: false, unreadable: false, revision: 4, updatedAt: serverTime },
    });
    expect(after.sync.records).toEqual(edited().sync.records);
  });
});

describe("a download laid over the notes", () => {
  it.each([
    [
      "a note this computer never had",
      agreed({ notes: {}, noteUpdatedAt: {}, sync: sync() }),
      copy("vendor:a"),
      there,
    ],
    ["a newer copy of a note unchanged here", agreed(), copy("vendor:a"), there],
    ["a copy of the revision known here", agreed(), copy("vendor:a", { revision: 3 }), here],
    ["an older copy", agreed(), copy("vendor:a", { revision: 2 }), here],
    [
      "a newer copy of a note changed here since",
      agreed({ noteUpdatedAt: { "vendor:a": editedHere } }),
      copy("vendor:a"),
      here,
    ],
    ["a deletion on another computer", agreed(), copy("vendor:a", { deleted: true, text: null }), undefined],
    [
      "a copy this computer cannot open",
      agreed(),
      copy("vendor:a", { sealing: "unreadable", text: null }),
      here,
    ],
  ] as const)("for %s leaves the note as it says", (_case, current, cloud, expected) => {
    const merged = mergeNoteDownload(current, [cloud]);
    expect(merged.notes["vendor:a"]).toEqual(expected);
    const taken = expected !== (current.notes as Record<string, unknown>)["vendor:a"];
    expect(merged.noteUpdatedAt["vendor:a"]).toBe(taken ? serverTime : current.noteUpdatedAt["vendor:a"]);
    if (taken) expect(merged.sync.records["vendor:a"]).toEqual({ revision: 4, syncedAt: serverTime });
    expect(merged.unreadable).toEqual(cloud.sealing === "unreadable" ? ["vendor:a"] : []);
  });

  it("takes a note an earlier version wrote in the clear, and marks it to be sealed in its place", () => {
    const merged = mergeNoteDownload(agreed(), [copy("vendor:a", { sealing: "clear" }), copy("vendor:b")]);
    expect(merged.notes["vendor:a"]).toEqual(there);
    expect(merged.resealing).toBe(1);
    expect(notesToUpload(merged.notes, merged.noteUpdatedAt, merged.sync)).toMatchObject([
      { key: "vendor:a", baseRevision: 4 },
    ]);
  });

  it("replaces the waiting copy of a note only with a newer one, and never the note here", () => {
    const waiting = { note: there, deleted: false, unreadable: false, revision: 4, updatedAt: serverTime };
    const current = agreed({ sync: sync({ conflicts: { "vendor:a": waiting } }) });
    expect(
      mergeNoteDownload(current, [copy("vendor:a", { text: serializeNote(note("older")) })]).sync,
    ).toEqual(current.sync);
    const newer = mergeNoteDownload(current, [copy("vendor:a", { revision: 6, deleted: true, text: null })]);
    expect(newer.sync.conflicts["vendor:a"]).toMatchObject({ revision: 6, deleted: true, note: null });
    expect(newer.notes["vendor:a"]).toBe(here);
  });
});

describe("the user's choice", () => {
  const waiting = { note: there, deleted: false, unreadable: false, revision: 7, updatedAt: serverTime };
  const inConflict = agreed({
    noteUpdatedAt: { "vendor:a": editedHere },
    sync: sync({
      records: { "vendor:a": { revision: 3, syncedAt: synced } },
      conflicts: { "vendor:a": waiting },
    }),
  });

  it("keeping this version sends the note here over the cloud's revision", () => {
    const kept = keepLocalVersion(inConflict.sync, "vendor:a");
    expect(kept.conflicts).toEqual({});
    expect(notesToUpload(inConflict.notes, inConflict.noteUpdatedAt, kept)).toMatchObject([
      { key: "vendor:a", text: serializeNote(here), baseRevision: 7 },
    ]);
    expect(keepLocalVersion(kept, "vendor:a")).toBe(kept);
  });

  it.each([
    ["the other note", waiting, there],
    ["the other computer's deletion", { ...waiting, note: null, deleted: true }, undefined],
  ])("using the other version takes %s, as the cloud has it", (_case, conflict, expected) => {
    const taken = takeCloudVersion(
      { ...inConflict, sync: { ...inConflict.sync, conflicts: { "vendor:a": conflict } } },
      "vendor:a",
    );
    expect(taken.notes["vendor:a"]).toEqual(expected);
    expect(taken.noteUpdatedAt["vendor:a"]).toBe(serverTime);
    expect(taken.sync).toEqual(sync({ records: { "vendor:a": { revision: 7, syncedAt: serverTime } } }));
    expect(notesToUpload(taken.notes, taken.noteUpdatedAt, taken.sync)).toEqual([]);
  });

  it("cannot take a version this computer cannot open", () => {
    const unreadable = {
      ...inConflict,
      sync: { ...inConflict.sync, conflicts: { "vendor:a": { ...waiting, unreadable: true } } },
    };
    expect(takeCloudVersion(unreadable, "vendor:a")).toBe(unreadable);
  });
});

describe("the stored sync state", () => {
  it("reads back what it stored, and leaves out what is not a record", () => {
    const state = sync({
      records: { "vendor:a": { revision: 3, syncedAt: synced } },
      conflicts: {
        "vendor:b": { note: "sealed", deleted: false, unreadable: false, revision: 2, updatedAt: serverTime },
      },
    });
    expect(noteSyncStateFrom(JSON.parse(JSON.stringify(state)))).toEqual(state);
    expect(
      noteSyncStateFrom({
        userId: 5,
        records: { a: { revision: "3" }, b: null },
        conflicts: { c: { note: "x" } },
      }),
    ).toEqual({ userId: "", records: {}, conflicts: {} });
    expect(noteSyncStateFrom("junk")).toBe(emptyNoteSyncState);
  });
});
