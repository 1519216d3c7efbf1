import { describe, expect, it } from "vitest";
import storedByEarlierVersion from "../../../../tests/fixtures/local_storage/stored_values.json";
import { memoryLocalDatabase } from "../../library/memory_local_database";
import type { NoteSealer } from "../../library/note_protection";
import { summaryOf } from "../../library/records";
import { activeScan, deferred, makeTestStore, plugin, scan, storedScans } from "../test_support";

function versionFile(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status });
}

/** A store whose native side answers as a window's does. */
function windowStore(options: Parameters<typeof makeTestStore>[0] = {}) {
  const test = makeTestStore(options);
  test.host.appVersion.mockResolvedValue("0.1.3");
  test.host.siteUrl.mockResolvedValue("https://site.example/");
  test.host.getMachineIdentity.mockResolvedValue({ name: "Studio", platform: "Linux" });
  test.host.refreshVendorAliasCache.mockResolvedValue("up to date");
  return test;
}

describe("start-up", () => {
  it("loads the stored history, asks for the identity and the version, and fetches the version file uncached", async () => {
    const stored = scan("2025-01-01T00:00:00.000Z", []);
    const { store, fetch, logged } = windowStore({ stored: { history: [stored] } });
    fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    await store.getState().window.startUp();
    const state = store.getState();
    expect(state.library.history).toEqual([summaryOf(stored)]);
    expect(activeScan(state)).toEqual(stored);
    expect(state.library.activeScanId).toBe(stored.id);
    expect(state.library.machine).toEqual({ name: "Studio", platform: "Linux" });
    expect(state.settings.appVersion).toBe("0.1.3");
    expect(state.dialogs.updateNotice).toBeNull();
    expect(fetch).toHaveBeenCalledWith("https://site.example/version.json", { cache: "no-store" });
    expect(logged).toContainEqual(["Vendor aliases refreshed:", "up to date"]);
  });

  it("shows the restored history only once this computer is known, so nothing shows missing for a moment", async () => {
    const stored = { ...scan("2025-01-01T00:00:00.000Z", []), machineId: "m-1" };
    const { store, host, fetch } = windowStore({
      stored: { history: [stored] },
    });
    fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    const identity = deferred<{ name: string; platform: string; machineId: string }>();
    host.getMachineIdentity.mockReturnValue(identity.promise);
    const starting = store.getState().window.startUp();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getState().library.history).toEqual([]);
    expect(store.getState().library.historyLoaded).toBe(false);
    identity.resolve({ name: "Studio", platform: "Linux", machineId: "m-1" });
    await starting;
    expect(store.getState().library.machine).toEqual({ name: "Studio", platform: "Linux", machineId: "m-1" });
    expect(store.getState().library.history).toEqual([summaryOf(stored)]);
    expect(activeScan(store.getState())).toEqual(stored);
  });

  it("opens the update notice with the defaults for missing notes and link", async () => {
    const { store, fetch } = windowStore();
    fetch.mockResolvedValue(versionFile({ version: " 0.2.0 " }));
    await store.getState().window.startUp();
    expect(store.getState().dialogs.updateNotice).toEqual({
      version: "0.2.0",
      currentVersion: "0.1.3",
      notes: "A newer version of Rackward is available.",
      downloadUrl: "https://site.example",
    });
  });

  it("takes download_url before downloadUrl", async () => {
    const { store, fetch } = windowStore();
    fetch.mockResolvedValue(
      versionFile({
        version: "1.0",
        notes: "Fixes",
        download_url: "https://a.example",
        downloadUrl: "https://b",
      }),
    );
    await store.getState().window.startUp();
    expect(store.getState().dialogs.updateNotice).toMatchObject({
      notes: "Fixes",
      downloadUrl: "https://a.example",
    });
  });

  it("logs a failed version file and shows nothing", async () => {
    const { store, fetch, logged } = windowStore();
    fetch.mockResolvedValue(versionFile({}, 503));
    await store.getState().window.startUp();
    expect(store.getState().dialogs.updateNotice).toBeNull();
    const skipped = logged.find(([label]) => label === "App update check skipped:");
    expect(String((skipped?.[1] as Error | undefined)?.message)).toBe("Version check failed with status 503");
  });

  it("keeps the footer loading and skips the check when the version query fails", async () => {
    const { store, fetch, logged, host } = windowStore();
    host.appVersion.mockRejectedValue("no shell");
    host.getMachineIdentity.mockRejectedValue("no identity");
    host.refreshVendorAliasCache.mockRejectedValue("offline");
    await store.getState().window.startUp();
    expect(store.getState().settings.appVersion).toBe("");
    expect(fetch).not.toHaveBeenCalled();
    expect(store.getState().library.machine).toEqual({ name: "This Computer", platform: "Unknown" });
    expect(logged).toContainEqual(["App update check skipped:", "no shell"]);
    expect(logged).toContainEqual(["Vendor alias refresh skipped:", "offline"]);
  });

  it("stops reading a version file that never ends and shows nothing", async () => {
    const piece = new TextEncoder().encode(`{"version":"9.9.9","notes":"${" ".repeat(64 * 1024)}`);
    let sent = 0;
    const endless = new ReadableStream<Uint8Array>({
      pull(controller) {
        sent += piece.byteLength;
        controller.enqueue(piece);
      },
    });
    const { store, fetch, logged } = windowStore();
    fetch.mockResolvedValue(new Response(endless, { status: 200 }));
    await store.getState().window.startUp();
    expect(store.getState().dialogs.updateNotice).toBeNull();
    const skipped = logged.find(([label]) => label === "App update check skipped:");
    expect(String((skipped?.[1] as Error | undefined)?.message)).toBe(
      "The answer is larger than 1048576 bytes",
    );
    expect(sent).toBeLessThan(2 * 1024 * 1024);
  });

  it("uses the built-in site address when the shell names none", async () => {
    const { store, fetch, host } = windowStore();
    host.siteUrl.mockResolvedValue("");
    fetch.mockResolvedValue(versionFile({ version: "" }));
    await store.getState().window.startUp();
    expect(fetch).toHaveBeenCalledWith("https://maker.example/version.json", { cache: "no-store" });
    expect(store.getState().dialogs.updateNotice).toBeNull();
  });
});

describe("the start-up read of the local data", () => {
  const mine = (id: string) =>
    scan(id, [plugin({ name: `Mine ${id}`, paths: [`/usr/lib/vst3/${id}.vst3`] })], {
      machineName: "Studio",
      platform: "Linux",
    });
  const newestHere = mine("2025-02-01T00:00:00.000Z");
  const olderHere = mine("2025-01-01T00:00:00.000Z");
  const fromOldMac = scan("2025-03-01T00:00:00.000Z", [plugin({ name: "Old" })], { machineName: "Old Mac" });

  it("asks for this computer first, then reads the active scan and the summaries before the rest", async () => {
    const test = windowStore({ stored: { history: [fromOldMac, newestHere, olderHere] } });
    test.fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    // What the first view of the history holds whole: the scan the installed test compares with is there.
    let firstShown: string[] | undefined;
    const unsubscribe = test.store.subscribe((state) => {
      if (state.library.historyLoaded && !firstShown)
        firstShown = state.library.heldScans.map((held) => held.id).sort();
    });
    await test.state().window.startUp();
    unsubscribe();
    expect(firstShown).toEqual([fromOldMac.id, newestHere.id].sort());
    const order = (mock: { mock: { invocationCallOrder: number[] } }) =>
      mock.mock.invocationCallOrder[0] ?? 0;
    const { host } = test;
    expect(order(host.getMachineIdentity)).toBeLessThan(order(host.readLocalDataStatus));
    expect(order(host.readLocalDataStatus)).toBeLessThan(order(host.readActiveScan));
    expect(order(host.readActiveScan)).toBeLessThan(order(host.readScanSummaries));
    expect(order(host.readScanSummaries)).toBeLessThan(order(host.refreshVendorAliasCache));
    // The active scan, and once the identity is known this computer's newest, held whole; no more.
    expect(host.readScanHistory).not.toHaveBeenCalled();
    expect(host.readScans.mock.calls).toEqual([[[newestHere.id]]]);
    const { library } = test.state();
    expect(library.history).toEqual([fromOldMac, newestHere, olderHere].map(summaryOf));
    expect(library.heldScans.map((held) => held.id).sort()).toEqual([fromOldMac.id, newestHere.id].sort());
    expect(library.historyLoaded).toBe(true);
  });

  it("holds a scan whole once it is chosen, and lets go of the one no longer shown", async () => {
    const test = windowStore({ stored: { history: [fromOldMac, newestHere, olderHere] } });
    test.fetch.mockResolvedValue(versionFile({}));
    await test.state().window.startUp();
    await test.state().library.chooseScan(olderHere.id);
    expect(activeScan(test.state())).toEqual(olderHere);
    expect(
      test
        .state()
        .library.heldScans.map((held) => held.id)
        .sort(),
    ).toEqual([olderHere.id, newestHere.id].sort());
    expect(test.database.contents().values["rackward-active-scan-id"]).toBe(olderHere.id);
  });

  it("shows a damaged file's notice on the status line and goes on with the new file", async () => {
    const test = windowStore({ stored: { history: [olderHere] } });
    const notice =
      "The local data file /data/rackward.sqlite3 was damaged (file is not a database); it was kept as /data/rackward.sqlite3.damaged-20250305T140709Z, and a new one was started.";
    test.host.readLocalDataStatus.mockResolvedValueOnce({ file: "", localStorageImported: true, notice });
    test.fetch.mockResolvedValue(versionFile({}));
    await test.state().window.startUp();
    expect(test.state().window.status).toBe(notice);
    expect(activeScan(test.state())).toEqual(olderHere);
  });

  it("says so when the local data cannot be opened, reads nothing more, and reports every refused write", async () => {
    const refusal =
      "The local data file /data/rackward.sqlite3 was written by a newer version of Rackward (data version 9; this version reads up to 1). It was left as it is: open it with the newer Rackward.";
    const test = windowStore({ stored: { history: [olderHere] } });
    test.host.readLocalDataStatus.mockRejectedValue(refusal);
    test.host.changeScanHistory.mockRejectedValue(refusal);
    test.host.writeStoredValue.mockRejectedValue(refusal);
    test.host.scanPlugins.mockResolvedValue([]);
    test.fetch.mockResolvedValue(versionFile({}));
    await test.state().window.startUp();
    expect(test.state().window.status).toBe(`${refusal} Changes made in this window are not saved.`);
    expect(test.host.readActiveScan).not.toHaveBeenCalled();
    expect(test.host.readNotes).not.toHaveBeenCalled();
    expect(test.host.importLocalStorage).not.toHaveBeenCalled();
    expect(test.state().library.history).toEqual([]);

    await test.state().library.startScan({ mode: "default", includeFoldersText: "", excludeFoldersText: "" });
    expect(test.state().window.status).toBe(
      `Could not save the change on this computer. ${refusal} The change stays until the window closes.`,
    );
    expect(test.state().library.history).toHaveLength(1);
    expect(storedScans(test.database)).toEqual([olderHere]);
  });
});

/** Opens notes that the earlier version's tests sealed: "rk1:" and base64 of the key, NUL, the text. */
const earlierSealer: NoteSealer = {
  seal: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, text]) => [key, `rk2:${btoa(`${key}\u0000${text}`)}`]),
    ),
  open: async (values) =>
    Object.fromEntries(
      Object.entries(values).map(([key, sealed]) => {
        const bytes = Uint8Array.from(atob(sealed.slice(4)), (character) => character.charCodeAt(0));
        const [boundKey, text] = new TextDecoder().decode(bytes).split("\u0000");
        return [key, boundKey === key ? (text ?? null) : null];
      }),
    ),
};

describe("carrying the earlier version's local storage over", () => {
  const earlierNotes = JSON.parse(storedByEarlierVersion["rackward-notes"]) as Record<string, string>;

  function firstStart(database = memoryLocalDatabase()) {
    const test = windowStore({ database, earlierStorage: storedByEarlierVersion, noteSealer: earlierSealer });
    test.fetch.mockResolvedValue(versionFile({}));
    return test;
  }

  it("imports it once, in one call, and shows its history, settings and notes", async () => {
    const test = firstStart();
    await test.state().window.startUp();
    expect(test.host.importLocalStorage).toHaveBeenCalledTimes(1);
    const state = test.state();
    expect(state.library.history.map((entry) => entry.id)).toEqual([
      "2025-03-05T14:07:09.123Z",
      "2024-11-01T09:00:00.000Z",
    ]);
    expect(state.library.activeScanId).toBe("2024-11-01T09:00:00.000Z");
    expect(state.settings.scanSettings.includeFoldersText).toBe("/opt/vst3\n/home/me/.clap");
    expect(state.dialogs.backupPromptDismissed).toBe(true);
    expect(state.notes.notes["plugin:xfer records:serum"]).toMatchObject({ password: "pässwörd" });
    // Sealed notes go over as the texts they were stored as.
    expect(test.database.contents().notes).toEqual(earlierNotes);
    expect(state.window.status).toBe("");

    const again = windowStore({
      database: test.database,
      earlierStorage: { ...storedByEarlierVersion, "rackward-active-scan-id": "2025-03-05T14:07:09.123Z" },
      noteSealer: earlierSealer,
    });
    again.fetch.mockResolvedValue(versionFile({}));
    await again.state().window.startUp();
    expect(again.host.importLocalStorage).not.toHaveBeenCalled();
    expect(again.state().library.activeScanId).toBe("2024-11-01T09:00:00.000Z");
  });

  it("a failed import leaves the earlier data where it was, says so, and is tried again at the next start", async () => {
    const database = memoryLocalDatabase();
    const test = firstStart(database);
    test.host.importLocalStorage.mockRejectedValueOnce(
      "Could not import the data of the earlier version: database or disk is full.",
    );
    await test.state().window.startUp();
    expect(test.state().window.status).toBe(
      "Could not carry over the scans and notes of the earlier version: Could not import the data of the earlier version: database or disk is full. They stay as that version kept them, and Rackward tries again at the next start.",
    );
    expect(test.state().library.history).toEqual([]);
    expect(database.contents().importedAt).toBeNull();

    const next = firstStart(database);
    await next.state().window.startUp();
    expect(next.state().library.history).toHaveLength(2);
  });
});
