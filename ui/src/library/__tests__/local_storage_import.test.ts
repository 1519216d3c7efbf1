import { describe, expect, it } from "vitest";
import expectedImport from "../../../../tests/fixtures/local_storage/import_argument.json";
import storedByThisVersion from "../../../../tests/fixtures/local_storage/stored_values.json";
import {
  storeActiveScanId,
  storeHistory,
  storeLastSyncAt,
  storeNotes,
  storeScanSettings,
  withScanAdded,
} from "../local_state";
import { localStorageImport } from "../local_storage_import";
import type { NoteSealer } from "../note_protection";
import { createNoteProtection } from "../note_protection";
import { storeCachedPlan } from "../plan_cache";
import { normalizeLibraryPlugin, normalizeScan } from "../records";
import { setFlag, storageKeys } from "../storage";
import { memoryStorage } from "./memory_storage";

/** Seals as the window does in form (the mark, then base64), deterministically. */
const sealer: NoteSealer = {
  seal: async (values) => {
    const sealed: Record<string, string> = {};
    for (const [key, text] of Object.entries(values)) {
      const bytes = new TextEncoder().encode(`${key}\u0000${text}`);
      sealed[key] = `rk1:${btoa(String.fromCharCode(...bytes))}`;
    }
    return sealed;
  },
  open: async () => ({}),
};

const plugin = (name: string, vendor: string, path: string) =>
  normalizeLibraryPlugin({
    name,
    vendor,
    vendorConfidence: 0.8,
    vendorSources: ["bundle identifier"],
    machineName: "Studio",
    platform: "Linux",
    lastScannedAt: "2025-03-05T14:07:09.123Z",
    versions: ["3.2.1"],
    formats: ["VST3", "CLAP"],
    paths: [path],
  });

/** Everything the interface stores, written by its own writers. */
async function writtenByThisVersion() {
  const storage = memoryStorage();
  const older = normalizeScan({
    id: "2024-11-01T09:00:00.000Z",
    machineName: "Old Mac",
    platform: "macOS",
    scannedAt: "2024-11-01T09:00:00.000Z",
    plugins: [plugin("Pro-Q 3", "FabFilter", "/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3")],
  });
  const newer = normalizeScan({
    id: "2025-03-05T14:07:09.123Z",
    machineName: "Studio",
    platform: "Linux",
    scannedAt: "2025-03-05T14:07:09.123Z",
    updatedAt: "2025-03-06T08:00:00.000Z",
    plugins: [
      plugin("Sérum ✓", "Xfer Records", "/usr/lib/vst3/Serum.vst3"),
      { ...plugin("Vital", "Vital Audio", "/usr/lib/clap/Vital.clap"), manualVendor: "Matt Tytel" },
    ],
  });
  const first = withScanAdded([], older);
  storeHistory(storage, first.history, first.activeScanId);
  const second = withScanAdded(first.history, newer);
  storeHistory(storage, second.history, second.activeScanId);
  storeActiveScanId(storage, older.id);
  await storeNotes(
    storage,
    createNoteProtection(sealer),
    {
      "vendor:fabfilter": {
        authMethod: "license_key",
        licenseKey: "FF-123",
        notes: 'Keep the "old" key\nfor v2.',
      },
      "plugin:xfer records:serum": {
        authMethod: "account_login",
        username: "me@example.com",
        password: "pässwörd",
      },
    },
    {
      "vendor:fabfilter": "2025-03-05T14:10:00.000Z",
      "plugin:xfer records:serum": "2025-03-05T14:11:00.000Z",
      "vendor:deleted": "2025-03-05T14:12:00.000Z",
    },
  );
  storeScanSettings(storage, {
    mode: "custom",
    includeFoldersText: "/opt/vst3\n/home/me/.clap",
    excludeFoldersText: "",
  });
  setFlag(storage, storageKeys.backupPromptDismissed);
  storeLastSyncAt(storage, "2025-03-05T14:13:00.000Z");
  storeCachedPlan(
    storage,
    "proq3::fabfilter::linux",
    {
      rebuildMethod: "direct_download",
      steps: ["Sign in.", "Download."],
      downloadUrl: "https://fabfilter.com",
    },
    "2025-03-05T14:14:00.000Z",
  );
  return storage;
}

describe("the import of the local storage", () => {
  it("is made from what this version's writers store", async () => {
    expect((await writtenByThisVersion()).snapshot()).toEqual(storedByThisVersion);
  });

  it("hands sealed notes over as stored, and the history and plans as the load reads them", () => {
    const storage = memoryStorage(storedByThisVersion);
    const data = localStorageImport(storage);
    expect(data).toEqual(expectedImport);

    const storedNotes = JSON.parse(storedByThisVersion[storageKeys.notes]) as Record<string, string>;
    expect(Object.keys(data.notes)).toHaveLength(2);
    for (const [key, sealed] of Object.entries(data.notes)) expect(sealed).toBe(storedNotes[key]);
    const storedHistory = JSON.parse(storedByThisVersion[storageKeys.scanHistory]) as unknown[];
    expect(data.history.map((text) => JSON.parse(text))).toEqual(storedHistory.map(normalizeScan));
    expect(storage.snapshot()).toEqual(storedByThisVersion);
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
