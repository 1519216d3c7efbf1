import { describe, expect, it } from "vitest";
import expectedImport from "../../../../tests/fixtures/local_storage/import_argument.json";
// What the earlier version's own writers left in local storage (its sealed notes in the test sealer's
// form: "rk1:" and base64 of the note key, NUL, the note's JSON).
import storedByEarlierVersion from "../../../../tests/fixtures/local_storage/stored_values.json";
import { localStorageImport } from "../local_storage_import";
import { normalizeScan } from "../records";
import { storageKeys } from "../storage";
import { memoryStorage } from "./memory_storage";

describe("the import of the local storage", () => {
  it("hands sealed notes over as stored, and the history and plans as the load reads them", () => {
    const storage = memoryStorage(storedByEarlierVersion);
    const data = localStorageImport(storage);
    expect(data).toEqual(expectedImport);

    const storedNotes = JSON.parse(storedByEarlierVersion[storageKeys.notes]) as Record<string, string>;
    expect(Object.keys(data.notes)).toHaveLength(2);
    for (const [key, sealed] of Object.entries(data.notes)) expect(sealed).toBe(storedNotes[key]);
    const storedHistory = JSON.parse(storedByEarlierVersion[storageKeys.scanHistory]) as unknown[];
    expect(data.history.map((text) => JSON.parse(text))).toEqual(storedHistory.map(normalizeScan));
    expect(storage.snapshot()).toEqual(storedByEarlierVersion);
  });

  const legacyPlugin = { name: "Old Synth", vendor: "Old Co", lastScannedAt: "2020-01-01T00:00:00.000Z" };

  it.each<{
    case: string;
    stored: Record<string, string>;
    history: Array<{ machineName: string; pluginNames: string[] }>;
    activeIsFirst: boolean;
  }>([
    {
      case: "a damaged history gives way to the legacy inventory, which becomes the active scan",
      stored: {
        [storageKeys.scanHistory]: "[{",
        [storageKeys.pluginInventory]: JSON.stringify([legacyPlugin]),
      },
      history: [{ machineName: "This Computer", pluginNames: ["Old Synth"] }],
      activeIsFirst: true,
    },
    {
      case: "a history that is no list is empty, and the legacy inventory is not read",
      stored: {
        [storageKeys.scanHistory]: "{}",
        [storageKeys.pluginInventory]: JSON.stringify([legacyPlugin]),
      },
      history: [],
      activeIsFirst: false,
    },
    {
      case: "a scan id met twice keeps its first scan",
      stored: {
        [storageKeys.scanHistory]: JSON.stringify([
          { id: "a", machineName: "First", plugins: [] },
          { id: "a", machineName: "Second", plugins: [] },
        ]),
      },
      history: [{ machineName: "First", pluginNames: [] }],
      activeIsFirst: false,
    },
  ])("$case", ({ stored, history, activeIsFirst }) => {
    const data = localStorageImport(memoryStorage(stored));
    const scans = data.history.map((text) => JSON.parse(text));
    expect(
      scans.map((scan) => ({
        machineName: scan.machineName,
        pluginNames: scan.plugins.map((entry: { name: string }) => entry.name),
      })),
    ).toEqual(history);
    expect(data.activeScanId).toBe(activeIsFirst ? scans[0].id : "");
  });

  it("carries earlier notes as they are and leaves out what the load would drop", () => {
    const data = localStorageImport(
      memoryStorage({
        [storageKeys.notes]: JSON.stringify({
          "vendor:a": "plain text note",
          "vendor:b": { notes: "unsealed" },
        }),
        [storageKeys.noteUpdatedAt]: JSON.stringify({
          "vendor:a": "2025-01-01T00:00:00.000Z",
          "vendor:b": 7,
        }),
        [storageKeys.scanOptions]: "{damaged",
        [storageKeys.firstScanEducationDismissed]: "true",
        [storageKeys.rebuildPlanCache]: JSON.stringify({
          version: 3,
          plans: { a: { plan: {}, cachedAt: "t" } },
        }),
      }),
    );
    expect(data).toEqual({
      history: [],
      activeScanId: "",
      notes: { "vendor:a": "plain text note", "vendor:b": { notes: "unsealed" } },
      noteUpdatedAt: { "vendor:a": "2025-01-01T00:00:00.000Z" },
      values: { [storageKeys.firstScanEducationDismissed]: "true" },
      rebuildPlans: {},
    });
  });
});
