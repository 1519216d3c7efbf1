import { beforeEach, describe, expect, it, vi } from "vitest";
import { appVersion, getMachineIdentity, refreshVendorAliasCache, siteUrl } from "../host";
import { makeTestStore, scan } from "./test_support";
import { isNewerVersion } from "./version_compare";

// Every bridge wrapper becomes a mock function that each test sets up.
vi.mock("../host");

function versionFile(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status });
}

beforeEach(() => {
  vi.mocked(appVersion).mockReset().mockResolvedValue("0.1.3");
  vi.mocked(siteUrl).mockReset().mockResolvedValue("https://site.example/");
  vi.mocked(getMachineIdentity).mockReset().mockResolvedValue({ name: "Studio", platform: "Linux" });
  vi.mocked(refreshVendorAliasCache).mockReset().mockResolvedValue("up to date");
});

describe("comparing versions", () => {
  it.each([
    ["1.2.10", "1.2.9", true],
    ["v1.3", "1.3.0", false],
    ["1.3.0", "v1.3", false],
    ["1.3.0-beta", "1.3.0", false],
    ["1.3.0-2", "1.3.0", true],
    ["0.1.3", "0.1.3", false],
    ["0.1.2", "0.1.3", false],
    [" V2 ", "1.9.9", true],
    ["1.x.1", "1.0.0", true],
  ])("%s against the running %s is newer: %s", (remote, running, newer) => {
    expect(isNewerVersion(remote, running)).toBe(newer);
  });
});

describe("start-up", () => {
  it("loads the stored history, asks for the identity and the version, and fetches the version file uncached", async () => {
    const stored = scan("2025-01-01T00:00:00.000Z", []);
    const { store, fetch, logged } = makeTestStore({
      stored: { "rackward-scan-history": JSON.stringify([stored]) },
    });
    fetch.mockResolvedValue(versionFile({ version: "0.1.3" }));
    await store.getState().startUp();
    const state = store.getState();
    expect(state.history).toEqual([stored]);
    expect(state.activeScanId).toBe(stored.id);
    expect(state.machine).toEqual({ name: "Studio", platform: "Linux" });
    expect(state.appVersion).toBe("0.1.3");
    expect(state.updateNotice).toBeNull();
    expect(fetch).toHaveBeenCalledWith("https://site.example/version.json", { cache: "no-store" });
    expect(logged).toContainEqual(["Vendor aliases refreshed:", "up to date"]);
  });

  it("opens the update notice with the defaults for missing notes and link", async () => {
    const { store, fetch } = makeTestStore();
    fetch.mockResolvedValue(versionFile({ version: " 0.2.0 " }));
    await store.getState().startUp();
    expect(store.getState().updateNotice).toEqual({
      version: "0.2.0",
      currentVersion: "0.1.3",
      notes: "A newer version of Rackward is available.",
      downloadUrl: "https://site.example",
    });
  });

  it("takes download_url before downloadUrl", async () => {
    const { store, fetch } = makeTestStore();
    fetch.mockResolvedValue(
      versionFile({
        version: "1.0",
        notes: "Fixes",
        download_url: "https://a.example",
        downloadUrl: "https://b",
      }),
    );
    await store.getState().startUp();
    expect(store.getState().updateNotice).toMatchObject({ notes: "Fixes", downloadUrl: "https://a.example" });
  });

  it("logs a failed version file and shows nothing", async () => {
    const { store, fetch, logged } = makeTestStore();
    fetch.mockResolvedValue(versionFile({}, 503));
    await store.getState().startUp();
    expect(store.getState().updateNotice).toBeNull();
    const skipped = logged.find(([label]) => label === "App update check skipped:");
    expect(String((skipped?.[1] as Error | undefined)?.message)).toBe("Version check failed with status 503");
  });

  it("keeps the footer loading and skips the check when the version query fails", async () => {
    vi.mocked(appVersion).mockRejectedValue("no shell");
    vi.mocked(getMachineIdentity).mockRejectedValue("no identity");
    vi.mocked(refreshVendorAliasCache).mockRejectedValue("offline");
    const { store, fetch, logged } = makeTestStore();
    await store.getState().startUp();
    expect(store.getState().appVersion).toBe("");
    expect(fetch).not.toHaveBeenCalled();
    expect(store.getState().machine).toEqual({ name: "This Computer", platform: "Unknown" });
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
    const { store, fetch, logged } = makeTestStore();
    fetch.mockResolvedValue(new Response(endless, { status: 200 }));
    await store.getState().startUp();
    expect(store.getState().updateNotice).toBeNull();
    const skipped = logged.find(([label]) => label === "App update check skipped:");
    expect(String((skipped?.[1] as Error | undefined)?.message)).toBe(
      "The answer is larger than 1048576 bytes",
    );
    expect(sent).toBeLessThan(2 * 1024 * 1024);
  });

  it("uses the built-in site address when the shell names none", async () => {
    vi.mocked(siteUrl).mockResolvedValue("");
    const { store, fetch } = makeTestStore();
    fetch.mockResolvedValue(versionFile({ version: "" }));
    await store.getState().startUp();
    expect(fetch).toHaveBeenCalledWith("https://maker.example/version.json", { cache: "no-store" });
    expect(store.getState().updateNotice).toBeNull();
  });
});
