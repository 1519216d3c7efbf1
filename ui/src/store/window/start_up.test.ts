import { describe, expect, it } from "vitest";
import { deferred, makeTestStore, scan } from "../test_support";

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
    const { store, fetch, logged } = windowStore({
      stored: { "rackward-scan-history": JSON.stringify([stored]) },
    });
    fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    await store.getState().window.startUp();
    const state = store.getState();
    expect(state.library.history).toEqual([stored]);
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
      stored: { "rackward-scan-history": JSON.stringify([stored]) },
    });
    fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    const identity = deferred<{ name: string; platform: string; machineId: string }>();
    host.getMachineIdentity.mockReturnValue(identity.promise);
    const starting = store.getState().window.startUp();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getState().library.history).toEqual([]);
    identity.resolve({ name: "Studio", platform: "Linux", machineId: "m-1" });
    await starting;
    expect(store.getState().library.machine).toEqual({ name: "Studio", platform: "Linux", machineId: "m-1" });
    expect(store.getState().library.history).toEqual([stored]);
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
