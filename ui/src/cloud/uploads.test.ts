// Notes and scans on their way to the cloud: sealed, checked against the sizes the cloud takes,
// written through the checked writes, and the cloud's copies opened as they come back.
import { describe, expect, it } from "vitest";
import type { NoteUpload } from "../library/note_sync_state";
import type { CloudNoteSealer } from "./cloud_port";
import { type MemoryBackend, memoryBackend } from "./memory_backend_for_tests";
import { memoryKeyring, sealedValue } from "./memory_keyring_for_tests";
import { isoTime, largestSealedNote, noteTooLargeText, openNoteRows, uploadNotes } from "./note_upload";
import {
  databaseJsonBytes,
  largestScanJson,
  scanTooLargeText,
  uploadScanDeletions,
  uploadScans,
} from "./scan_upload";

function signedIn() {
  const backend = memoryBackend();
  backend.holdSession(backend.addAccount("me@example.com", "secret1"));
  return backend;
}

const upload = (key: string, text: string | null, baseRevision: number | null = null): NoteUpload => ({
  key,
  text,
  baseRevision,
  time: "t",
});

/** Seals a text as that many "s": a sealed value of a chosen size. */
const sizedSealer: CloudNoteSealer = {
  seal: async (_userId, values) =>
    Object.fromEntries(Object.entries(values).map(([key, text]) => [key, "s".repeat(Number(text))])),
  open: async (_userId, values) => ({ values, unopened: {} }),
};

describe("notes on their way to the cloud", () => {
  it("sends a sealed note of the largest size the cloud takes, and keeps one byte more here", async () => {
    const backend = signedIn();
    const outcomes = await uploadNotes(backend, sizedSealer, "user-1", [
      upload("vendor:fits", String(largestSealedNote)),
      upload("vendor:large", String(largestSealedNote + 1)),
      upload("vendor:gone", null, 4),
    ]);
    expect(outcomes).toEqual([
      { key: "vendor:fits", outcome: "saved", revision: 1, updatedAt: backend.notes[0]?.updated_at },
      { key: "vendor:large", outcome: "too-large", message: noteTooLargeText },
      { key: "vendor:gone", outcome: "saved", revision: 1, updatedAt: backend.notes[1]?.updated_at },
    ]);
    expect(backend.notes.map((row) => [row.note_key, row.note.length])).toEqual([
      ["vendor:fits", largestSealedNote],
      ["vendor:gone", 0],
    ]);
    expect(noteTooLargeText).toBe("A note can hold at most 64 KB in the cloud.");
    expect(largestSealedNote).toBe(98_304);
  });

  it("never sends a note the sealing left out, nor calls the cloud for nothing", async () => {
    const backend = signedIn();
    const forgetful: CloudNoteSealer = { ...sizedSealer, seal: async () => ({}) };
    await expect(uploadNotes(backend, forgetful, "user-1", [upload("vendor:a", "12")])).rejects.toThrow(
      "The note vendor:a could not be sealed for the cloud.",
    );
    expect(await uploadNotes(backend, forgetful, "user-1", [])).toEqual([]);
    expect(backend.calls).toEqual([]);
  });

  it("writes a note again over the cloud's revision when the cloud holds the same note, and keeps every other conflict", async () => {
    const backend = signedIn();
    const keyring = memoryKeyring({ "user-1": "key-1" });
    backend.writeNoteAsOther("user-1", "vendor:same", '{"notes":"same"}');
    backend.writeNoteAsOther("user-1", "vendor:clear", '{"notes":"older"}');
    backend.writeNoteAsOther("user-1", "vendor:sealed", sealedValue("key-1", "vendor:sealed", "theirs"));
    backend.writeNoteAsOther("user-1", "vendor:other-key", sealedValue("key-2", "vendor:other-key", "x"));
    backend.writeNoteAsOther("user-1", "vendor:moved", sealedValue("key-1", "vendor:elsewhere", "x"));
    backend.writeNoteAsOther("user-1", "vendor:deleted", "", true);
    const keys = [
      "vendor:same",
      "vendor:clear",
      "vendor:sealed",
      "vendor:other-key",
      "vendor:moved",
      "vendor:deleted",
    ];
    const outcomes = await uploadNotes(
      backend,
      keyring,
      "user-1",
      keys.map((key) => upload(key, '{"notes":"same"}')),
    );
    const time = (key: string) => backend.notes.find((row) => row.note_key === key)?.updated_at ?? "";
    const conflict = (key: string, text: string | null, sealing: string, deleted = false) => ({
      key,
      outcome: "conflict",
      copy: { key, text, deleted, sealing, revision: 1, updatedAt: time(key) },
    });
    expect(outcomes).toEqual([
      { key: "vendor:same", outcome: "saved", revision: 2, updatedAt: time("vendor:same") },
      conflict("vendor:clear", '{"notes":"older"}', "clear"),
      conflict("vendor:sealed", "theirs", "sealed"),
      conflict("vendor:other-key", null, "unreadable"),
      conflict("vendor:moved", null, "unreadable"),
      conflict("vendor:deleted", null, "sealed", true),
    ]);
    expect(backend.notes.find((row) => row.note_key === "vendor:same")?.note).toBe(
      sealedValue("key-1", "vendor:same", '{"notes":"same"}'),
    );
  });

  it("never writes a deletion over a cloud note that does not open here", async () => {
    const cannotOpen: CloudNoteSealer = {
      ...memoryKeyring({ "user-1": "key-1" }),
      open: async () => Promise.reject(new Error("keyring locked")),
    };
    for (const sealer of [memoryKeyring({ "user-1": "key-1" }), cannotOpen]) {
      const backend = signedIn();
      const theirs = sealedValue("key-2", "vendor:theirs", "x");
      backend.writeNoteAsOther("user-1", "vendor:theirs", theirs);
      const time = backend.notes[0]?.updated_at ?? "";
      expect(await uploadNotes(backend, sealer, "user-1", [upload("vendor:theirs", null)])).toEqual([
        {
          key: "vendor:theirs",
          outcome: "conflict",
          copy: {
            key: "vendor:theirs",
            text: null,
            deleted: false,
            sealing: "unreadable",
            revision: 1,
            updatedAt: time,
          },
        },
      ]);
      expect(backend.notes).toMatchObject([
        { note_key: "vendor:theirs", note: theirs, revision: 1, deleted_at: null },
      ]);
      expect(backend.calls).toEqual(["saveNotes"]);
    }
  });

  it("reads the cloud's rows of any shape, and times in the window's form", async () => {
    const copies = await openNoteRows(memoryKeyring({ "user-1": "key-1" }), "user-1", [
      null,
      { note_key: "" },
      { note_key: "vendor:empty", note: "", revision: 2, updated_at: "2025-03-05T15:00:00+00:00" },
    ]);
    expect(copies).toEqual([
      {
        key: "vendor:empty",
        text: "",
        deleted: false,
        sealing: "sealed",
        revision: 2,
        updatedAt: "2025-03-05T15:00:00.000Z",
      },
    ]);
    expect(isoTime("2025-03-05T16:00:00.5+01:00")).toBe("2025-03-05T15:00:00.500Z");
    expect(isoTime("not a time")).toBe("not a time");
    expect(isoTime(undefined)).toBe("");
  });
});

/** A scan's row as the window makes it, without a scan time. */
const scanRow = (id: string, scanJson: unknown = { plugins: [] }) => ({
  user_id: "user-1",
  local_scan_id: id,
  machine_name: "Studio",
  platform: "Linux",
  scanned_at: "",
  updated_at: "",
  deleted_at: null,
  plugin_count: 1,
  scan_json: scanJson as { plugins: [] },
});

describe("scans on their way to the cloud", () => {
  it("counts a scan's JSON as the database writes it out", () => {
    expect(databaseJsonBytes({ a: 1, b: [1, 2], c: { d: "é" }, e: undefined, f: null })).toBe(
      '{"a": 1, "b": [1, 2], "c": {"d": "é"}, "f": null}'.length + 1,
    );
    expect(databaseJsonBytes([])).toBe(2);
    expect(databaseJsonBytes(undefined)).toBe(4);
    expect(largestScanJson).toBe(16_777_216);
    expect(scanTooLargeText).toBe("A scan can hold at most 16 MB in the cloud.");
  });

  it("keeps a scan too large for the cloud here, sends the others, and leaves out an empty scan time", async () => {
    const backend = signedIn();
    const sized = (bytes: number) => {
      const json = { plugins: [{ name: "" }] };
      json.plugins[0] = { name: "x".repeat(bytes - databaseJsonBytes(json)) };
      return json;
    };
    const timed = { ...scanRow("timed", { plugins: [] }), scanned_at: "2025-03-01T10:00:00.000Z" };
    const outcomes = await uploadScans(backend, [
      { row: scanRow("huge", sized(largestScanJson + 1)), baseRevision: null, fingerprint: "f" },
      { row: scanRow("largest", sized(largestScanJson)), baseRevision: null, fingerprint: "f" },
      { row: scanRow("fits", { plugins: [] }), baseRevision: null, fingerprint: "f" },
      { row: timed, baseRevision: null, fingerprint: "f" },
    ]);
    expect(outcomes).toEqual([
      { id: "huge", outcome: "too-large", message: scanTooLargeText },
      { id: "largest", outcome: "saved", revision: 1 },
      { id: "fits", outcome: "saved", revision: 1 },
      { id: "timed", outcome: "saved", revision: 1 },
    ]);
    expect(backend.scans.map((stored) => [stored.local_scan_id, stored.scanned_at])).toEqual([
      ["largest", ""],
      ["fits", ""],
      ["timed", "2025-03-01T10:00:00.000Z"],
    ]);
    expect(await uploadScans(backend, [])).toEqual([]);
    expect(backend.calls).toEqual(["saveScans"]);
  });

  it("sends a deletion again over a change made meanwhile, and answers what the cloud took", async () => {
    const backend = signedIn();
    backend.writeScanAsOther(scanRow("changed", { plugins: [] }));
    backend.writeScanAsOther(scanRow("changed", { plugins: [{ name: "B" }] }));
    backend.writeScanAsOther(scanRow("known", { plugins: [] }));
    expect(
      await uploadScanDeletions(backend, [
        { id: "changed", baseRevision: 1 },
        { id: "known", baseRevision: 1 },
        { id: "never-sent", baseRevision: null },
      ]),
    ).toEqual(["known", "never-sent", "changed"]);
    expect(backend.scans.every((stored) => stored.deleted_at !== null)).toBe(true);
    expect(await uploadScanDeletions(backend, [])).toEqual([]);
  });

  it("leaves a deletion untaken when another change beats it again", async () => {
    const backend = signedIn();
    backend.writeScanAsOther(scanRow("busy", { plugins: [] }));
    backend.writeScanAsOther(scanRow("busy", { plugins: [{ name: "B" }] }));
    let writes = 0;
    backend.beforeCall = (operation) => {
      writes += operation === "saveScans" ? 1 : 0;
      if (writes === 2) backend.writeScanAsOther(scanRow("busy", { plugins: [{ name: "C" }] }));
    };
    expect(await uploadScanDeletions(backend, [{ id: "busy", baseRevision: 1 }])).toEqual([]);
    expect(backend.scans).toMatchObject([{ local_scan_id: "busy", revision: 3, deleted_at: null }]);
  });
});

describe("a checked write the cloud answers only in part", () => {
  it.each([
    [
      "scan",
      (backend: MemoryBackend) =>
        uploadScans(backend, [{ row: scanRow("kept"), baseRevision: null, fingerprint: "f" }]),
    ],
    [
      "note",
      (backend: MemoryBackend) =>
        uploadNotes(backend, memoryKeyring({ "user-1": "key-1" }), "user-1", [upload("kept", "text")]),
    ],
  ] as const)("is never taken as saved: a %s without an answer fails the write", async (kind, write) => {
    const backend = signedIn();
    backend.saveScans = async () => [];
    backend.saveNotes = async () => [];
    await expect(write(backend)).rejects.toThrow(`The cloud gave no answer for the ${kind} kept.`);
  });
});
